#pragma once

namespace engine {
class StateRegistry;
}

namespace game {

// Requests to the scene transition, posted by any component and served by the transition of
// the current scene: `sceneChange` covers the view and loads the next scene, `goEnd` plays the
// opening animation.
struct TranstitionScript {
  static inline bool sceneChange = false;
  static inline bool goEnd = false;
  static void ResetClassFields() { sceneChange = goEnd = false; }
  static void RegisterClassFields(engine::StateRegistry& r);
};

}  // namespace game
