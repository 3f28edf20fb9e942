#pragma once
#include "platform/core/Math.h"

namespace engine {

class Engine;

// Lays the engine's loaded scene out for its backend's output: the canvases over the part of
// the plane the window shows (FitCanvases). Returns that area. The first half of showing a
// frame; drawing (ScenePass) then only reads what is laid out.
Rect LayOutFrame(Engine& engine);

// Gives the engine the UI layer: UiInput as its input router, and a presenter that lays the
// scene out and draws it through the backend once per frame.
void InstallUiLayer(Engine& engine);

}  // namespace engine
