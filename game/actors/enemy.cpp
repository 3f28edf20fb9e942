#include "game/actors/enemy.h"

#include "game/stage/textFunc.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"

namespace game {

void enemy::ApplyScale() {
  float d = Depth(mySize);
  object().localScale = {d / 2, d / 2, d};
}

void enemy::OnFirstFrame() {
  engine::Random& rnd = engine::Rand();
  const float W = textFunc::enemyBoxWidth, H = textFunc::enemyBoxHeight;
  sprite = object().GetComponent<engine::SpriteDisplay>();
  personalSpeed = rnd.Range(0.5f, 2.0f);
  mySize = rnd.Range(-0.1f, 0.99f);
  engine::Vec3 p = object().position();
  float x = rnd.Range(-W, W);
  float y = rnd.Range(-H, H);
  object().SetPosition({x, y, p.z});
  ApplyScale();
  int order = engine::RoundToInt(engine::Map(mySize, -0.1f, 0.6f, 9, -800)) + rnd.Range(-30, 30);
  if (sprite) sprite->sortingOrder = order;
  // During a fever newcomers swim in from the right edge.
  if (textFunc::onFever) object().SetPosition({W - 1, object().position().y, 0});
  anim = object().GetComponent<engine::Animator>();
  float speedFactor = rnd.Range(0.8f, 1.2f);
  if (anim) anim->speed = personalSpeed * speedFactor;
}

inline void enemy::Step(engine::SceneObject& o, float dt) {
  const float W = textFunc::enemyBoxWidth;
  float dx = (personalSpeed - textFunc::mySpeed - textFunc::myAutoSpeed) * dt * Depth(mySize);
  o.Translate({dx, 0, 0});
  engine::Vec3 p = o.position();
  if (p.x < -W) {
    // Overtaken by the cell. Surplus copies leave the field here when the crowd shrinks.
    if (textFunc::targetEnemyCount < textFunc::currentEnemyCount && o.name() != "enemy") {
      scene().Destroy(&o);
      textFunc::currentEnemyCount = engine::WrapSub(textFunc::currentEnemyCount, 1);
    }
    o.SetPosition({W - 1, p.y, 0});
    // The counters are 32-bit and wrap (a script or a damaged save can put them at the edge);
    // the points stop at the top instead, so that a rich player is not made poor.
    textFunc::currentScore = engine::WrapSub(textFunc::currentScore, engine::RoundToInt(swimStore::multipleier));
    textFunc::myPoint = engine::SatAdd(textFunc::myPoint, 1);  // points never wrap negative
    if (!textFunc::onFever) textFunc::feverPoint = engine::WrapAdd(textFunc::feverPoint, 1);
    Reset();
  } else if (p.x > W) {
    o.SetPosition({1 - W, p.y, 0});
    textFunc::currentScore = engine::WrapAdd(textFunc::currentScore, 1);
    Reset();
  }
}

void enemy::OnFrame() { Step(object(), engine::Time().deltaTime); }

engine::RunStepper enemy::Stepper() const {
  return [](const engine::FrameRun& run) {
    const float dt = engine::Time().deltaTime;
    return engine::Scene::StepRun<enemy>(run, [dt](enemy& e, engine::SceneObject& o) { e.Step(o, dt); });
  };
}

void enemy::Reset() {
  engine::Random& rnd = engine::Rand();
  personalSpeed = rnd.Range(0.5f, 2.0f);
  mySize = rnd.Range(-0.1f, 0.99f);
  engine::Vec3 p = object().position();
  object().SetPosition({p.x, rnd.Range(-textFunc::enemyBoxHeight, textFunc::enemyBoxHeight), p.z});
  ApplyScale();
  if (sprite) sprite->sortingOrder = engine::RoundToInt(engine::Map(mySize, -0.1f, 0.6f, 9, 0));
}

const engine::Description enemy::description{kTypeName, {
    engine::Field("sprite", &enemy::sprite),
    engine::Field("anim", &enemy::anim),
}};

}  // namespace game
