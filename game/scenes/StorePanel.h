#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class store;

// Builds the upgrade store under a UI canvas object: an object named "store" carrying the store
// component, and below it the store box (a dimmed full-screen blocker and the panel with the
// five upgrade rows and a close button), hidden until the store opens. The buy buttons of the
// tail power and health lines are the objects "upgradeButton" and "upgradeButton2" (the
// tutorial highlights them). The caller wires buyableIcon, navigator and buttonOption.
store* BuildStorePanel(engine::Scene& scene, engine::SceneObject* uiCanvas);

}  // namespace game
