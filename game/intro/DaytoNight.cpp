#include "game/intro/DaytoNight.h"

#include "game/actors/balloon.h"
#include "game/intro/MyAnimation.h"
#include "game/intro/TranstitionScript.h"
#include "platform/engine/Description.h"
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

const engine::Description DaytoNight::description{kTypeName, {
    engine::Field("myText", &DaytoNight::myText),
    engine::Field("bg_animation", &DaytoNight::bg_animation),
    engine::Field("cha_animation", &DaytoNight::cha_animation),
    engine::Bind("DaytoNightClicked", &DaytoNight::DaytoNightClicked),
    engine::Bind("LightOff", &DaytoNight::LightOff),
    engine::Bind("GotoScene2", &DaytoNight::GotoScene2),
}};

}  // namespace game
