#include "game/actors/maincha_s3.h"

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/render/Animator.h"

namespace game {

void maincha_s3::OnFirstFrame() {
  if (cha_animation) cha_animation->speed = 0.4f;
}

void maincha_s3::ChangeLevel(int levelTo) {
  if (cha_animation) cha_animation->SetInteger("LEVEL", levelTo);
}

void maincha_s3::ChangeSpeed(float speedTo) {
  if (cha_animation) cha_animation->speed = speedTo / 5;
}

const engine::Description maincha_s3::description{kTypeName, {
    engine::Field("cha_animation", &maincha_s3::cha_animation),
    engine::Bind("ChangeLevel", &maincha_s3::ChangeLevel),
}};

}  // namespace game
