#pragma once
#include "platform/render/DrawList.h"

namespace engine {

class Engine;

// The draw list of one frame of the engine's loaded scene: the canvases behind the world, the
// world through the main camera, the canvases in front, then the notice band.
void BuildDrawList(const Engine& engine, DrawList& out);

// One displayed frame: the canvases laid over the part of the plane the window shows
// (FitCanvases), the draw list built and rendered by the engine's backend.
void DrawFrame(Engine& engine, DrawList& list);

// Gives the engine the UI layer: UiInput as its input router and a presenter that draws the
// scene through the backend once per display frame.
void InstallUiLayer(Engine& engine);

}  // namespace engine
