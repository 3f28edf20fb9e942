#pragma once

namespace engine {

// Registers the world drawing component types (SpriteDisplay, Camera, Collider, Animator) by
// name for scene files.
void RegisterRenderComponents();

}  // namespace engine
