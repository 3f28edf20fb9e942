#pragma once
#include "platform/engine/Component.h"

namespace engine {
class Animator;
}

namespace game {

// The cell on the final stage: the stage sets its animation's speed directly as it slows.
class maincha_s3 : public engine::Component {
  ENGINE_COMPONENT(maincha_s3)
 public:
  engine::Animator* cha_animation = nullptr;

  void ChangeLevel(int levelTo);
  void ChangeSpeed(float speedTo);

  void OnFirstFrame() override;
};

}  // namespace game
