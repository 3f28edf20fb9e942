#include "game/state/GameState.h"

#include "game/actors/Health.h"
#include "game/actors/balloon.h"
#include "game/intro/Music.h"
#include "game/intro/TranstitionScript.h"
#include "game/services/AchievementsManager.h"
#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"

namespace game {

void ResetClassFields() {
  textFunc::ResetClassFields();
  store::ResetClassFields();
  swimStore::ResetClassFields();
  Dictionary::ResetClassFields();
  Health::ResetClassFields();
  balloon::ResetClassFields();
  ResetMusicFlags();
  TranstitionScript::ResetClassFields();
  AchievementsManager::Instance = nullptr;
}

void RegisterClassFields(engine::StateRegistry& r) {
  textFunc::RegisterClassFields(r);
  store::RegisterClassFields(r);
  swimStore::RegisterClassFields(r);
  Dictionary::RegisterClassFields(r);
  Health::RegisterClassFields(r);
  balloon::RegisterClassFields(r);
  RegisterMusicFlags(r);
  TranstitionScript::RegisterClassFields(r);
}

}  // namespace game
