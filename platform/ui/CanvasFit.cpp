#include "platform/ui/CanvasFit.h"

#include <memory>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiWalk.h"

namespace engine {

namespace {
constexpr Rect kCanvas{0, 0, kCanvasWidth, kCanvasHeight};

// Unanchored objects below o: one that covers its parent keeps covering it (dims, the field,
// backdrops); any other keeps its offset from its parent's centre.
void AnchorToCentres(SceneObject& o) {
  for (SceneObject* c : o.children()) {
    if (!c->anchors) {
      auto a = std::make_unique<SceneObject::Anchors>();
      if (c->rect == Rect{0, 0, o.rect.w, o.rect.h}) {
        a->anchorMax = {1, 1};
      } else {
        // Parked wholly past an edge (a card waiting to slide in): it stays past that edge.
        // Anything else keeps its offset from the centre.
        auto side = [](float lo, float size, float parent) {
          return lo + size <= 0 ? 0.0f : lo >= parent ? 1.0f : 0.5f;
        };
        const Vec2 at{side(c->rect.x, c->rect.w, o.rect.w), side(c->rect.y, c->rect.h, o.rect.h)};
        a->anchorMin = a->anchorMax = at;
        a->reference = {o.rect.w, o.rect.h};
        a->offsetMin = {c->rect.x - o.rect.w * at.x, c->rect.y - o.rect.h * at.y};
        a->offsetMax = {a->offsetMin.x + c->rect.w, a->offsetMin.y + c->rect.h};
      }
      c->anchors = std::move(a);
    }
    AnchorToCentres(*c);
  }
}

void Reanchor(SceneObject& o) {
  for (SceneObject* c : o.children()) {
    c->ApplyAnchors(o.rect.w, o.rect.h);
    Reanchor(*c);
  }
}
}  // namespace

void FitCanvases(Scene& scene, const Rect& area) {
  for (auto& [canvas, obj] : SortedCanvases(scene)) {
    if (!IsRootCanvas(*obj) || obj->rect == area) continue;
    // Only a canvas laid over the whole reference canvas follows the window; once fitted it
    // carries stretch anchors of its own, which mark it as such.
    if (!obj->anchors && obj->rect != kCanvas) continue;
    AnchorToCentres(*obj);
    if (!obj->anchors) {
      auto a = std::make_unique<SceneObject::Anchors>();
      a->anchorMax = {1, 1};
      obj->anchors = std::move(a);
    }
    obj->rect = area;
    Reanchor(*obj);
  }
}

}  // namespace engine
