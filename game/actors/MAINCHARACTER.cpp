#include "game/actors/MAINCHARACTER.h"

#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"

namespace game {

void MAINCHARACTER::OnCreate() {
  currentLevel = 0;
  if (cha_animation) cha_animation->speed = 0;
}

void MAINCHARACTER::OnFrame() {
  if (!cha_animation) return;
  if (textFunc::onFever) {
    cha_animation->speed = 1;
    return;
  }
  int autoLevel = store::storeStatue.empty() ? 0 : store::storeStatue[0];
  // Before the first frame loop has set the maximum speed the ratio means nothing: rest.
  float ratio = textFunc::myMaxSpeed != 0 ? textFunc::mySpeed / textFunc::myMaxSpeed : 0;
  cha_animation->speed = ratio + static_cast<float>(autoLevel) / 30.0f;
}

void MAINCHARACTER::ChangeLevel(int levelTo) {
  if (levelTo == currentLevel) return;
  currentLevel = levelTo;
  object().SetPosition({textFunc::targetChaPosX, 0, 0});
  if (cha_animation) cha_animation->SetInteger("LEVEL", levelTo);
  engine::Log::Debug("levelLoaded :" + engine::IntText(levelTo));
}

const engine::Description MAINCHARACTER::description{kTypeName, {
    engine::Field("cha_animation", &MAINCHARACTER::cha_animation),
    engine::Field("currentLevel", &MAINCHARACTER::currentLevel),
    engine::Bind("ChangeLevel", &MAINCHARACTER::ChangeLevel),
}};

}  // namespace game
