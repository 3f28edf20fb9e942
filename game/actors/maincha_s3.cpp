#include "game/actors/maincha_s3.h"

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

void maincha_s3::VisitFields(engine::FieldVisitor& v) { v.Ref("cha_animation", cha_animation); }

const engine::HandlerTable* maincha_s3::Handlers() const {
  static const engine::HandlerTable table{
      engine::Bind("ChangeLevel", &maincha_s3::ChangeLevel),
  };
  return &table;
}

}  // namespace game
