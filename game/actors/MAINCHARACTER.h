#pragma once
#include "platform/engine/Component.h"

namespace engine {
class Animator;
}

namespace game {

// The player's cell: its swim animation paddles faster the closer the speed is to the
// maximum; "LEVEL" selects the swim style's animation.
class MAINCHARACTER : public engine::Component {
  ENGINE_COMPONENT(MAINCHARACTER)
 public:
  engine::Animator* cha_animation = nullptr;
  int currentLevel = 0;

  void ChangeLevel(int levelTo);
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace game
