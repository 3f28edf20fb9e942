#pragma once
#include "platform/engine/ClassFields.h"

namespace game {

// Requests to the scene transition, posted by any component and served by the transition of
// the current scene: `sceneChange` covers the view and loads the next scene, `goEnd` plays the
// opening animation.
struct TranstitionScript {
  static inline bool sceneChange = false;
  static inline bool goEnd = false;
  // The fields above by name; their initializers are the start-up values.
  static inline const engine::ClassFields classFields{"TranstitionScript", {
      {"sceneChange", &sceneChange},
      {"goEnd", &goEnd},
  }};
};

}  // namespace game
