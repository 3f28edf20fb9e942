#pragma once

namespace engine {
class Scene;
}

namespace game {

// The main stage: the race field, the crowd, the player's cell and the race readouts.
void BuildMainScene(engine::Scene& scene);

}  // namespace game
