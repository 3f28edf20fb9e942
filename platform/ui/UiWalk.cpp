#include "platform/ui/UiWalk.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollView.h"

namespace engine {

Rect IntersectClip(const Rect& a, const Rect& b) {
  if (a.w <= 0) return b;
  if (b.w <= 0) return a;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // An empty intersection still has to clip everything: keep a tiny positive width.
  return {x0, y0, std::max(x1 - x0, 0.0001f), std::max(y1 - y0, 0.0f)};
}

std::vector<std::pair<Canvas*, SceneObject*>> SortedCanvases(const Scene& scene) {
  std::vector<std::pair<Canvas*, SceneObject*>> out;
  for (auto* c : scene.FindComponents<Canvas>())
    if (c->enabled()) out.push_back({c, &c->object()});
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
    if (a.first->behindWorld != b.first->behindWorld) return a.first->behindWorld;
    return a.first->sortingOrder < b.first->sortingOrder;
  });
  return out;
}

bool IsRootCanvas(const SceneObject& o) {
  for (auto* p = o.parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

namespace {
void Walk(SceneObject& o, float ox, float oy, const Rect& clip,
          const std::function<void(SceneObject&, const Rect&, const Rect&)>& visit) {
  if (!o.activeSelf()) return;
  // A nested canvas that is switched off hides its whole subtree.
  if (auto* cv = o.GetComponent<Canvas>(); cv && !cv->enabled()) return;
  Rect abs{ox + o.rect.x, oy + o.rect.y, o.rect.w, o.rect.h};
  visit(o, abs, clip);
  Rect childClip = clip;
  float scrollY = 0;
  auto* sv = o.GetComponent<ScrollView>();
  if (sv && sv->enabled()) childClip = IntersectClip(clip, abs);
  for (SceneObject* ch : o.children()) {
    if (sv && sv->enabled() && ch == sv->content) scrollY = sv->offset;
    Walk(*ch, abs.x, abs.y - (ch == (sv ? sv->content : nullptr) ? scrollY : 0), childClip, visit);
  }
}
}  // namespace

void WalkUi(SceneObject& canvasObject,
            const std::function<void(SceneObject& o, const Rect& abs, const Rect& clip)>& visit) {
  float ox = 0, oy = 0;
  for (SceneObject* p = canvasObject.parent(); p; p = p->parent()) {
    ox += p->rect.x;
    oy += p->rect.y;
  }
  Walk(canvasObject, ox, oy, Rect{}, visit);
}

}  // namespace engine
