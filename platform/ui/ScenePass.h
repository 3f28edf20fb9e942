#pragma once
#include "platform/render/DrawList.h"

namespace engine {

class Engine;

// The draw list of one frame of the engine's laid-out scene (UiLayer lays it out), over
// `out.area`: the canvases behind the world, the world through the main camera, the canvases
// in front, then the notice band. Reads the scene, changes nothing.
void BuildDrawList(const Engine& engine, DrawList& out);

}  // namespace engine
