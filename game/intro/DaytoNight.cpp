#include "game/intro/DaytoNight.h"

#include "game/actors/balloon.h"
#include "game/intro/MyAnimation.h"
#include "game/intro/TranstitionScript.h"
#include "platform/engine/Fields.h"
#include "platform/render/Animator.h"

namespace game {

void DaytoNight::DaytoNightClicked() {
  balloon::showMsg = false;
  if (cha_animation) cha_animation->SetInteger("state", 1);
}

void DaytoNight::LightOff() {
  MyAnimation::showText = false;
  if (myText) myText->SetActive(false);
  balloon::showMsg = false;
  if (cha_animation) cha_animation->SetInteger("state", 2);
  if (bg_animation) bg_animation->SetBool("day", false);
}

void DaytoNight::GotoScene2() {
  balloon::showMsg = false;
  TranstitionScript::sceneChange = true;
}

void DaytoNight::VisitFields(engine::FieldVisitor& v) {
  v.Ref("myText", myText);
  v.Ref("bg_animation", bg_animation);
  v.Ref("cha_animation", cha_animation);
}

const engine::HandlerTable* DaytoNight::Handlers() const {
  static const engine::HandlerTable table{
      engine::Bind("DaytoNightClicked", &DaytoNight::DaytoNightClicked),
      engine::Bind("LightOff", &DaytoNight::LightOff),
      engine::Bind("GotoScene2", &DaytoNight::GotoScene2),
  };
  return &table;
}

}  // namespace game
