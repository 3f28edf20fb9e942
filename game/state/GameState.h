#pragma once

namespace engine {
class StateRegistry;
}

namespace game {

// Every class-level field of the game, by owner. Reset restores the start-up values (tests
// start from them); Register makes them inspectable by name.
void ResetClassFields();
void RegisterClassFields(engine::StateRegistry& r);

}  // namespace game
