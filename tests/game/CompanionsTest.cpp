#include <gtest/gtest.h>

#include "game/actors/MAINCHARACTER.h"
#include "game/actors/balloon.h"
#include "game/actors/fairy_movement.h"
#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using namespace game;

namespace {

struct Companions : GameFixture {
  engine::SceneObject* player = nullptr;
  engine::SceneObject* heartTmpl = nullptr;
  Companions() {
    player = t.scene().Create("MainCharacter");
    heartTmpl = t.scene().Create("heart");
    heartTmpl->localPosition = {-99, 0, 0};
    heartTmpl->AddComponent<engine::SpriteDisplay>();
    heartTmpl->AddComponent<heartMovement>();
  }
  fairy_movement* Fairy(engine::Vec3 at, float scale = 0.5f) {
    auto* o = t.scene().Create("fairy");
    o->localPosition = at;
    o->localScale = {scale, scale, 0};
    auto fm = std::make_unique<fairy_movement>();
    fm->player = player;
    fm->heart = heartTmpl;
    return static_cast<fairy_movement*>(o->Attach(std::move(fm)));
  }
  size_t Hearts() { return t.scene().FindAllByName("heart(Clone)").size(); }
};

TEST_F(Companions, FairyLivelinessFollowsTheHealthLevel) {
  struct Case {
    int level;
    float accel, maxV, minV, interval;
  } cases[] = {{1, 0.002333f, 0.081667f, 0.0079f, 0.563333f},
               {5, 0.003667f, 0.108333f, 0.0095f, 0.416667f},
               {10, 0.005333f, 0.141667f, 0.0115f, 0.233333f},
               {14, 0.006667f, 0.168333f, 0.0131f, 0.086667f}};
  fairy_movement f;
  for (auto& c : cases) {
    f.SetFairy(c.level);
    EXPECT_NEAR(f.accel, c.accel, 1e-6) << c.level;
    EXPECT_NEAR(f.maxVelocity, c.maxV, 1e-6) << c.level;
    EXPECT_NEAR(f.minimumVelocity, c.minV, 1e-6) << c.level;
    EXPECT_NEAR(f.interval, c.interval, 1e-6) << c.level;
  }
}

TEST_F(Companions, AFairyAtRestBesideTheCellWanders) {
  auto* f = Fairy({0.1f, 0, 0});
  f->heart = nullptr;
  t.engine.Step();  // first frame: the fairy is within its positive tolerance, at rest
  EXPECT_NE(f->velocityX, 0.0f);
  EXPECT_LE(std::fabs(f->velocityX), 2 * f->minimumVelocity);
  EXPECT_LE(std::fabs(f->velocityY), 2 * f->minimumVelocity);
}

TEST_F(Companions, AFairyFacingRightAlwaysChases) {
  auto* f = Fairy({0, 0, 0});
  f->heart = nullptr;
  f->velocityX = 0.01f;  // flying right: it turns to face right
  t.engine.Step();
  EXPECT_TRUE(f->directionRight);
  EXPECT_LT(f->object().localScale.x, 0);
  EXPECT_LT(f->tolerance, 0);
  EXPECT_GT(f->distance, f->tolerance);  // chase mode even when touching the cell
}

TEST_F(Companions, APausedFairyFreezesAndDropsNoHearts) {
  auto* f = Fairy({5, 5, 0});
  f->fairyPause = true;
  f->velocityX = 0.1f;
  t.engine.Steps(300);
  EXPECT_EQ(f->object().position(), (engine::Vec3{5, 5, 0}));
  EXPECT_EQ(Hearts(), 0u);
  f->fairyPause = false;
  t.engine.Steps(300);
  EXPECT_GT(Hearts(), 0u);
}

TEST_F(Companions, HeartsFadeFor150FramesUnlessParkedAtMinus99) {
  auto* h = t.scene().Copy(*heartTmpl);
  h->localPosition = {-98.9f, 0, 0};
  h->localScale = {1, 1, 0};
  t.engine.Step();  // joins the scene
  t.engine.Step();  // first visible frame: phase 1
  auto* sd = h->GetComponent<engine::SpriteDisplay>();
  EXPECT_NEAR(sd->color.a, 159 / 255.0f, 1e-6);
  EXPECT_NEAR(h->localScale.x, 0.98f, 1e-6);
  t.engine.Steps(148);  // phase 149
  EXPECT_NE(t.scene().Find("heart(Clone)"), nullptr);
  t.engine.Step();  // phase 150: gone at the end of this frame
  EXPECT_EQ(t.scene().Find("heart(Clone)"), nullptr);
  EXPECT_NE(t.scene().Find("heart"), nullptr);  // the template at -99 stays
  EXPECT_EQ(heartTmpl->localScale.x, 1.0f);
}

TEST_F(Companions, TheCellPaddlesWithItsSpeedAndSwitchesStyleOnce) {
  auto* o = t.scene().Create("cell");
  auto* an = o->AddComponent<engine::Animator>();
  auto mc = std::make_unique<MAINCHARACTER>();
  mc->cha_animation = an;
  auto* cell = static_cast<MAINCHARACTER*>(o->Attach(std::move(mc)));
  textFunc::myMaxSpeed = 4;
  textFunc::mySpeed = 4;
  store::storeStatue = {29, 0, 0, 0, 0};
  t.engine.Step();
  EXPECT_FLOAT_EQ(an->speed, 1 + 29.0f / 30);
  textFunc::onFever = true;
  t.engine.Step();
  EXPECT_FLOAT_EQ(an->speed, 1);
  textFunc::targetChaPosX = -3;
  o->localPosition = {5, 5, 0};
  cell->ChangeLevel(3);
  EXPECT_EQ(o->localPosition, (engine::Vec3{-3, 0, 0}));
  EXPECT_EQ(an->GetInteger("LEVEL"), 3);
  EXPECT_EQ(t.engine.log.Lines().back().text, "levelLoaded :3");
  o->localPosition = {5, 5, 0};
  size_t lines = t.engine.log.Lines().size();
  cell->ChangeLevel(3);
  EXPECT_EQ(o->localPosition, (engine::Vec3{5, 5, 0}));
  EXPECT_EQ(t.engine.log.Lines().size(), lines);
}

TEST_F(Companions, TheBalloonShowsAfterItsFrameAndExitHidesIt) {
  auto* o = t.scene().Create("balloon");
  auto* cv = o->AddComponent<engine::Canvas>();
  auto* label = o->AddComponent<engine::TextLabel>();
  auto b = std::make_unique<balloon>();
  b->balloonCanvas = cv;
  b->balloonText = label;
  auto* bl = static_cast<balloon*>(o->Attach(std::move(b)));
  EXPECT_FALSE(cv->enabled());
  t.engine.Steps(10);
  int64_t f = t.engine.clock.frameCount;
  balloon::msg = "hello";
  balloon::showMsg = true;
  balloon::timer = static_cast<float>(f + 30);
  t.engine.Steps(30);  // frames f+1 .. f+30
  EXPECT_FALSE(cv->enabled());
  t.engine.Step();  // f+31 is the first frame past the timer
  EXPECT_TRUE(cv->enabled());
  EXPECT_EQ(label->text, "hello");
  // A later message with the timer left alone replaces the text at once; Exit hides the
  // balloon, and a message still pending shows later.
  balloon::msg = "next";
  balloon::showMsg = true;
  t.engine.Step();
  EXPECT_EQ(label->text, "next");
  bl->Exit();
  EXPECT_FALSE(cv->enabled());
  balloon::msg = "later";
  balloon::showMsg = true;
  balloon::timer = static_cast<float>(t.engine.clock.frameCount + 5);
  t.engine.Steps(6);
  EXPECT_TRUE(cv->enabled());
  EXPECT_EQ(label->text, "later");
}

TEST_F(Companions, TheUfoCirclesItsTargetClockwiseFromTheTop) {
  player->localPosition = {1, 2, 0};
  auto* o = t.scene().Create("ufo");
  auto* ufo = o->AddComponent<MovingUFO>();
  ufo->target = player;
  t.engine.Step();
  float ph = 3.5f / 60;
  EXPECT_NEAR(o->position().x, 1 + std::sin(ph) * 2, 1e-5);  // a little right of the top
  EXPECT_NEAR(o->position().y, 2 + std::cos(ph) * 2, 1e-5);
  t.engine.Steps(59);
  EXPECT_NEAR(ufo->phase, 3.5f, 1e-4);
}

}  // namespace
