#pragma once
#include "platform/engine/Component.h"

namespace engine {
class SpriteDisplay;
class Animator;
}  // namespace engine

namespace game {

// A competitor on the main stage. It moves relative to the cell's speed, scaled by its depth;
// passing the left edge means the cell overtook it (position, points, fever points), passing
// the right edge means it overtook the cell. Either way it re-enters at the other edge.
class enemy : public engine::Component {
  ENGINE_COMPONENT(enemy)
 public:
  float personalSpeed = 0;
  float mySize = 0;  // depth: lower is nearer, larger and faster across the screen
  engine::SpriteDisplay* sprite = nullptr;
  engine::Animator* anim = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;
  engine::RunStepper Stepper() const override;

  // Scale and depth factor from the depth parameter.
  static float Depth(float m) { return 1 - m; }

 private:
  void Step(engine::SceneObject& o, float dt);
  void Reset();
  void ApplyScale();
};

}  // namespace game
