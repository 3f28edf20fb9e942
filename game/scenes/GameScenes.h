#pragma once
#include <string>

namespace engine {
class Engine;
}

namespace game {

// Registers every scene of the game with the engine, and the game's class-level fields with
// the state registry. With debugTools the main stage's hidden corner button opens the debug
// panel (ten taps); without, that corner is ordinary field.
void RegisterGameScenes(engine::Engine& engine, bool debugTools = false);
// Registers the engine's and the game's component types by name, for scene files.
void RegisterComponentTypes();
// The final stage: the scene the main stage's transition loads at the end of the race.
inline constexpr const char* kFinalSceneName = "final";
// The scene the game starts in.
std::string StartSceneName();

}  // namespace game
