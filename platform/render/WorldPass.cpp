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
  struct Entry {
    int order;
    size_t seq;
    DrawItem item;
  };
  std::vector<Entry> world;
  size_t seq = 0;
  for (auto& op : scene.objects()) {
    SceneObject& o = *op;
    auto* sd = o.GetComponent<SpriteDisplay>();
    if (!sd || !sd->enabled() || sd->sprite.empty() || sd->color.a <= 0 || !o.ActiveInHierarchy()) continue;
    Vec3 p = o.position();
    Vec3 s = o.lossyScale();
    DrawItem d;
    d.kind = DrawItem::Kind::Sprite;
    d.sprite = sd->sprite;
    d.color = sd->color;
    d.w = sd->size.x * s.x * view.ppu;
    d.h = sd->size.y * s.y * view.ppu;
    Vec2 c = view.ToCanvas(p.x, p.y);
    d.x = c.x;
    d.y = c.y;
    d.rotation = o.rotation();
    float hw = std::fabs(d.w) / 2, hh = std::fabs(d.h) / 2;
    float r = std::max(hw, hh) * (d.rotation != 0 ? 1.4143f : 1.0f);
    const Rect& a = out.area;
    if (d.x + r < a.x || d.x - r > a.x + a.w || d.y + r < a.y || d.y - r > a.y + a.h) continue;
    world.push_back({sd->sortingOrder, seq++, std::move(d)});
  }
  std::stable_sort(world.begin(), world.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (auto& e : world) out.items.push_back(std::move(e.item));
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
