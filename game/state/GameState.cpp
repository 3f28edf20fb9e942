#include "game/state/GameState.h"

#include "game/intro/Music.h"
#include "game/services/AchievementsManager.h"
#include "game/services/RewardedAdsManager.h"
#include "platform/engine/ClassFields.h"

namespace game {

// Every game class lists its class-level fields itself (a ClassFields member beside them).
void ResetClassFields() {
  engine::ClassFields::ResetAll();
  ResetMusicFlags();
  AchievementsManager::Instance = nullptr;
  RewardedAdsManager::Instance = nullptr;
}

void RegisterClassFields(engine::StateRegistry& r) {
  engine::ClassFields::RegisterAll(r);
  RegisterMusicFlags(r);
}

}  // namespace game
