#pragma once
#include "platform/core/Math.h"

namespace engine {

class Scene;

// Lays the scene's full-canvas root canvases over `area` (canvas units; the part of the plane
// the window shows, Backend::CanvasArea), so that the interface fills any window shape.
// Objects with anchors follow them (edges, stretching). An object without anchors that covers
// its parent goes on covering it; one parked wholly past an edge stays past it; any other
// keeps its size and its place relative to its parent's centre, so a centred layout stays
// centred.
// Nothing changes while the area is the canvas itself.
void FitCanvases(Scene& scene, const Rect& area);

}  // namespace engine
