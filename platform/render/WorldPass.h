#pragma once
#include "platform/render/DrawList.h"

namespace engine {

class Camera;
class Scene;

// The first enabled camera of the scene, nullptr if none.
Camera* MainCamera(const Scene& scene);
// The scene's sprites as `cam` sees them, appended to out: sorted by sorting order (creation
// order among equals), those wholly off the canvas left out.
void DrawWorld(const Scene& scene, const Camera& cam, DrawList& out);
// A tap at world coordinates: every active component of the topmost collider's object gets
// OnTap. Topmost is the highest sorting order, a later object before an earlier one.
bool TapWorld(Scene& scene, float wx, float wy);

}  // namespace engine
