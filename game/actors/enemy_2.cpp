#include "game/actors/enemy_2.h"

#include "game/final/textfunc_s3.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"

namespace game {

namespace {
constexpr float kRelativeSpeed = 10;  // the crowd drifts past at this speed, whatever the cell does
constexpr float kEdge = 15;           // wrap thresholds, independent of the field's width
}  // namespace

void enemy_2::ApplyScale() {
  float d = 1 - mySize;
  object().localScale = {d / 2, d / 2, d};
}

void enemy_2::OnFirstFrame() {
  engine::Random& rnd = engine::Rand();
  const float W = textfunc_s3::enemyBoxWidth, H = textfunc_s3::enemyBoxHeight;
  sprite = object().GetComponent<engine::SpriteDisplay>();
  personalSpeed = rnd.Range(0.75f, 1.5f);
  mySize = rnd.Range(-0.3f, 0.7f);
  float z = object().position().z;
  float x = static_cast<float>(rnd.Range(-15, 15));
  float y = rnd.Range(-H, H);
  object().SetPosition({x, y, z});
  ApplyScale();
  if (sprite) sprite->sortingOrder = engine::RoundToInt(engine::Map(mySize, -0.1f, 0.6f, 100, 0));
  // A large crowd's newcomers swim in from the right edge.
  if (textfunc_s3::currentEnemyCount > 350) object().SetPosition({W - 1, object().position().y, 0});
  anim = object().GetComponent<engine::Animator>();
  float speedFactor = rnd.Range(0.8f, 1.2f);
  if (anim) anim->speed = personalSpeed * speedFactor;
}

void enemy_2::OnFrame() {
  const float W = textfunc_s3::enemyBoxWidth;
  const bool isTemplate = object().name() == "enemy";
  float dt = engine::Time().deltaTime;
  object().Translate({(personalSpeed - kRelativeSpeed) * dt * (1 - mySize), 0, 0});
  engine::Vec3 p = object().position();
  if (p.x < -kEdge) {
    // Surplus copies leave here; the count is left as it is, so the crowd empties once the
    // target has fallen below it.
    if (textfunc_s3::targetEnemyCount < textfunc_s3::currentEnemyCount && !isTemplate) scene().Destroy(&object());
    object().SetPosition({W - 1, p.y, 0});
    Reset();
  } else if (p.x > kEdge) {
    object().SetPosition({1 - W, p.y, 0});
    Reset();
  }
  if (textfunc_s3::endingStage >= 2 && isTemplate) object().SetPosition({-10, 0, 0});
}

void enemy_2::Reset() {
  engine::Random& rnd = engine::Rand();
  personalSpeed = rnd.Range(0.75f, 2.0f);
  mySize = rnd.Range(-0.5f, 0.9f);
  engine::Vec3 p = object().position();
  object().SetPosition({p.x, rnd.Range(-textfunc_s3::enemyBoxHeight, textfunc_s3::enemyBoxHeight), p.z});
  ApplyScale();
  if (sprite) sprite->sortingOrder = engine::RoundToInt(engine::Map(mySize, -0.1f, 0.6f, 9, 0));
}

const engine::Description enemy_2::description{kTypeName, {}};

}  // namespace game
