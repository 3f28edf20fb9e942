#include "game/state/GameState.h"

#include "game/services/AchievementsManager.h"
#include "game/services/RewardedAdsManager.h"
#include "platform/engine/Description.h"

namespace game {

// Every game class lists its class-level fields in its description.
void ResetClassFields() {
  engine::Description::ResetAll();
  AchievementsManager::Instance = nullptr;
  RewardedAdsManager::Instance = nullptr;
}

void RegisterClassFields(engine::StateRegistry& r) { engine::Description::RegisterAll(r); }

}  // namespace game
