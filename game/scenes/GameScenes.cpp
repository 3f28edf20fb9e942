#include "game/scenes/GameScenes.h"

#include "platform/engine/Engine.h"

namespace game {

void RegisterGameScenes(engine::Engine& engine) {
  engine.RegisterScene("empty", [](engine::Scene&) {});
}

std::string StartSceneName() { return "empty"; }

}  // namespace game
