#include "game/scenes/GameScenes.h"

#include "game/intro/FontChanger.h"
#include "game/intro/IntroComponents.h"
#include "game/scenes/MainScene.h"
#include "game/state/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StateRegistry.h"

namespace game {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterClassFields(engine::State());
  RegisterIntroComponentTypes();
  engine.beforeStep = FollowStoredLanguage;
  engine.RegisterScene("empty", [](engine::Scene&) {});
  engine.RegisterScene("main", [](engine::Scene& s) { BuildMainScene(s); });
}

std::string StartSceneName() { return "main"; }

}  // namespace game
