#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class settingsPanel;

// Builds the gear button (in `bar`, at its right end) and the settings panel under the UI
// canvas: an object "settings" with the settingsPanel component, its panel "settingsBox"
// hidden until the gear is pressed.
settingsPanel* BuildSettingsPanel(engine::Scene& scene, engine::SceneObject* uiCanvas, engine::SceneObject* bar);

}  // namespace game
