#pragma once
#include "platform/engine/ClassFields.h"
#include "platform/engine/Component.h"

namespace game {

// The health bar's shared state: limits from the upgrade store and damage waiting to be
// applied. (The bar itself comes with the viruses.)
class Health : public engine::Component {
  ENGINE_COMPONENT(Health)
 public:
  static inline int maxHealth = 0;
  static inline int healPoint = 0;
  static inline int alpha = 0;
  static inline float hitPoint = 0;
  static inline bool resetHealth = false;
  // The fields above by name; their initializers are the new-game values.
  static inline const engine::ClassFields classFields{"Health", {
      {"maxHealth", &maxHealth},
      {"healPoint", &healPoint},
      {"alpha", &alpha},
      {"hitPoint", &hitPoint},
      {"resetHealth", &resetHealth},
  }};
};

}  // namespace game
