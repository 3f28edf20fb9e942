#pragma once
#include "platform/engine/Component.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

namespace game {

// The day scene of the intro: a tap moves the character, the light goes off, the scene
// changes. Driven by the intro's animations (events) and the tap control.
class DaytoNight : public engine::Component {
  ENGINE_COMPONENT(DaytoNight)
 public:
  engine::SceneObject* myText = nullptr;
  engine::Animator* bg_animation = nullptr;
  engine::Animator* cha_animation = nullptr;

  void DaytoNightClicked();
  void LightOff();
  void GotoScene2();

};

}  // namespace game
