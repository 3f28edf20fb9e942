#pragma once
#include "platform/engine/Component.h"

namespace engine {
class SpriteDisplay;
class Animator;
}  // namespace engine

namespace game {

// A competitor on the final stage: it drifts left at a fixed speed relative to the cell and
// touches no score; it only fills the picture while the ending plays. From the egg's arrival
// on, the template itself is parked out of the way.
class enemy_2 : public engine::Component {
  ENGINE_COMPONENT(enemy_2)
 public:
  float personalSpeed = 0;
  float mySize = 0;  // depth: lower is nearer, larger and faster across the screen
  engine::SpriteDisplay* sprite = nullptr;
  engine::Animator* anim = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void Reset();
  void ApplyScale();
};

}  // namespace game
