#include "game/actors/Health.h"

#include "platform/engine/StateRegistry.h"

namespace game {

void Health::ResetClassFields() {
  maxHealth = healPoint = alpha = 0;
  hitPoint = 0;
  resetHealth = false;
}

void Health::RegisterClassFields(engine::StateRegistry& r) {
  r.Add("Health.maxHealth", &maxHealth);
  r.Add("Health.healPoint", &healPoint);
  r.Add("Health.alpha", &alpha);
  r.Add("Health.hitPoint", &hitPoint);
  r.Add("Health.resetHealth", &resetHealth);
}

}  // namespace game
