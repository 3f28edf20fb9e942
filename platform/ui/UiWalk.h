#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Canvas;
class Scene;
class SceneObject;

// Walks the active UI subtree below a canvas object in drawing order (parents before
// children, children in order), giving each object its absolute rect in canvas units (scroll
// offsets applied) and the clip rect it is drawn in (w <= 0: none).
void WalkUi(SceneObject& canvasObject,
            const std::function<void(SceneObject& o, const Rect& abs, const Rect& clip)>& visit);

// The enabled canvases of a scene in drawing order: backdrops (behind the world) first, then
// by sorting order; equal orders keep creation order.
std::vector<std::pair<Canvas*, SceneObject*>> SortedCanvases(const Scene& scene);

// A canvas nested in another is walked with its parent, not on its own.
bool IsRootCanvas(const SceneObject& o);

// Intersection of two clip rects (w <= 0 means unbounded).
Rect IntersectClip(const Rect& a, const Rect& b);

}  // namespace engine
