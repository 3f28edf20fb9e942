#pragma once
#include <functional>

#include "platform/engine/Math.h"

namespace engine {

class SceneObject;

// Walks the active UI subtree below a canvas object in drawing order (parents before
// children, children in order), giving each object its absolute rect in canvas units (scroll
// offsets applied) and the clip rect it is drawn in (w <= 0: none).
void WalkUi(SceneObject& canvasObject,
            const std::function<void(SceneObject& o, const Rect& abs, const Rect& clip)>& visit);

// Intersection of two clip rects (w <= 0 means unbounded).
Rect IntersectClip(const Rect& a, const Rect& b);

}  // namespace engine
