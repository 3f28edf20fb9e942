#include "platform/render/WorldPass.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/SpriteDisplay.h"

namespace engine {

Camera* MainCamera(const Scene& scene) {
  for (auto* c : scene.FindComponents<Camera>())
    if (c->enabled()) return c;
  return nullptr;
}

void DrawWorld(const Scene& scene, const Camera& cam, DrawList& out) {
  const CameraMapping view = Camera::Mapping(&cam);
  // Items are made in scene order and sorted by small keys (sorting order, then scene order);
  // only the final placement moves the items themselves.
  thread_local std::vector<DrawItem> world;
  thread_local std::vector<uint64_t> keys;
  world.clear();
  keys.clear();
  for (auto& op : scene.objects()) {
    SceneObject& o = *op;
    auto* sd = o.GetComponent<SpriteDisplay>();
    if (!sd || !sd->enabled() || sd->sprite.empty() || sd->color.a <= 0 || !o.ActiveInHierarchy()) continue;
    Vec3 p, s;
    float rotation;
    o.WorldPose(p, s, rotation);
    float w = sd->size.x * s.x * view.ppu, h = sd->size.y * s.y * view.ppu;
    Vec2 c = view.ToCanvas(p.x, p.y);
    float r = std::max(std::fabs(w), std::fabs(h)) / 2 * (rotation != 0 ? 1.4143f : 1.0f);
    const Rect& a = out.area;  // what the window shows
    if (c.x + r < a.x || c.x - r > a.x + a.w || c.y + r < a.y || c.y - r > a.y + a.h) continue;
    DrawItem& d = world.emplace_back();
    d.kind = DrawItem::Kind::Sprite;
    d.sprite = sd->sprite;
    d.color = sd->color;
    d.w = w;
    d.h = h;
    d.x = c.x;
    d.y = c.y;
    d.rotation = rotation;
    // The order, made unsigned so that negative orders sort first, above the item's index.
    uint64_t order = static_cast<uint32_t>(sd->sortingOrder) ^ 0x80000000u;
    keys.push_back(order << 32 | (world.size() - 1));
  }
  std::sort(keys.begin(), keys.end());
  out.items.reserve(out.items.size() + keys.size());
  for (uint64_t k : keys) out.items.push_back(std::move(world[static_cast<size_t>(k & 0xffffffffu)]));
}

bool TapWorld(Scene& scene, float wx, float wy) {
  Collider* best = nullptr;
  int bestOrder = 0;
  for (auto* c : scene.FindComponents<Collider>()) {
    if (!c->Hit(wx, wy)) continue;
    auto* sd = c->object().GetComponent<SpriteDisplay>();
    int order = sd ? sd->sortingOrder : 0;
    if (!best || order >= bestOrder) {
      best = c;
      bestOrder = order;
    }
  }
  if (!best) return false;
  SceneObject& o = best->object();
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component& c = *o.components()[i];
    if (c.ActiveAndEnabled()) c.OnTap();
  }
  return true;
}

}  // namespace engine
