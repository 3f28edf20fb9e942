#include <gtest/gtest.h>

#include <cmath>

#include "game/intro/Music.h"
#include "platform/render/WorldPass.h"
#include "tests/support/StageFixture.h"

using game::Health;
using game::textFunc;
using game::VirusScript;

namespace {

struct VirusHealth : StageFixture {
  VirusHealth() {
    textFunc::feverGoal = 1000000;
    t.engine.Step();  // first frames: health 300 of 300
    Health::maxHealth = 100;
    Health::healPoint = 2;
  }
  // A virus copy placed at p (its first frame puts it on the right edge; this moves it after).
  VirusScript* Release(engine::Vec3 p) {
    auto* o = s().Copy(*virusTmpl);
    t.engine.Steps(2);  // joins the scene; its first frame places it at the right edge
    o->SetPosition(p);
    return o->GetComponent<VirusScript>();
  }
  float Opacity() { return fillIcon->GetComponent<engine::Image>()->color.a; }
};

TEST_F(VirusHealth, OneContactDrainsInHalvingStepsToAboutThirty) {
  t.engine.Steps(2);
  health->health = 100;  // a full bar of the health line's first level
  Health::hitPoint = 70;
  const float regen = 2.0f / 60.0f;  // per frame
  const float expected[] = {65, 47.5f, 38.75f, 34.375f};
  for (int k = 0; k < 4; ++k) {
    t.engine.Step();
    EXPECT_NEAR(health->health, expected[k] + regen * (k + 1), 1e-3f) << k;
    EXPECT_EQ(Opacity(), 1.0f);
    EXPECT_FALSE(health->hide);
  }
  t.engine.Steps(6);
  // 69.93 delivered over ten frames; the last 0.068 stays pending.
  EXPECT_NEAR(health->health, 30.068f + regen * 10, 1e-2f);
  EXPECT_NEAR(Health::hitPoint, 0.068f, 1e-3f);
  t.engine.Steps(5);
  EXPECT_NEAR(Health::hitPoint, 0.068f, 1e-3f);  // below 0.1: no longer drained
  EXPECT_FALSE(textFunc::dead);
}

TEST_F(VirusHealth, TwoVirusesTouchingInOneFrameDeliverOneHundredForty) {
  t.engine.Steps(2);
  health->health = 100;
  s().Copy(*virusTmpl);
  s().Copy(*virusTmpl);
  t.engine.Steps(2);
  for (auto* o : s().FindAllByName(VirusScript::kCopyName)) o->SetPosition(hero->position());
  t.engine.Step();  // both touch; they resolve 5 frames later
  t.engine.Steps(4);
  EXPECT_EQ(Viruses(), 2u);
  t.engine.Step();
  EXPECT_EQ(Viruses(), 0u);
  EXPECT_FLOAT_EQ(Health::hitPoint, 140);
  t.engine.Step();
  EXPECT_NEAR(health->health, 100 - 70 + 2.0f / 60.0f, 1e-3f);
}

TEST_F(VirusHealth, DeathComesTheFrameAfterTheHealthFallsToZeroWhileDamageIsPending) {
  t.engine.Steps(2);
  health->health = 20;
  Health::hitPoint = 70;
  t.engine.Step();
  EXPECT_LT(health->health, -14);
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(deadPanel->activeSelf());
  game::BGM_NORMAL::stop = game::BGM_FEVER::stop = false;
  t.engine.Step();
  EXPECT_TRUE(textFunc::dead);
  EXPECT_TRUE(deadPanel->activeSelf());
  EXPECT_TRUE(game::BGM_NORMAL::stop);
  EXPECT_TRUE(game::BGM_FEVER::stop);
}

TEST_F(VirusHealth, CrossingZeroOnTheLastSmallDamageFrameIsNoDeath) {
  t.engine.Steps(2);
  // 0.15 pending: one step of 0.075 takes the health below zero, then 0.075 < 0.1 stops.
  health->health = 0.05f;
  Health::healPoint = 0;
  Health::hitPoint = 0.15f;
  t.engine.Step();
  EXPECT_LT(health->health, 0);
  t.engine.Steps(3);
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(deadPanel->activeSelf());
}

TEST_F(VirusHealth, ATappedVirusCountsAKillFiveFramesAfterTheLastTap) {
  auto* v = Release({5, 3, 0});
  v->mySpeed = 0;
  v->OnTap();
  EXPECT_EQ(v->object().GetComponent<engine::SpriteDisplay>()->sprite, "virus_hit");
  t.engine.Steps(3);
  v->OnTap();  // restarts the delay
  t.engine.Steps(4);
  EXPECT_EQ(Viruses(), 1u);
  EXPECT_EQ(textFunc::virusKill, 0);
  t.engine.Step();
  EXPECT_EQ(Viruses(), 0u);
  EXPECT_EQ(textFunc::virusKill, 1);
  EXPECT_EQ(Health::hitPoint, 0);
}

TEST_F(VirusHealth, ATapOnTheFieldReachesTheVirusNotTheTapButton) {
  auto* v = Release({2, 1, 0});
  v->mySpeed = 0;
  // Camera for the canvas mapping, and the race field's button.
  auto* camObj = s().Create("Main Camera");
  camObj->AddComponent<engine::Camera>()->orthographicSize = 6;
  auto* field = Ui("tapButton");
  field->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  auto* b = field->AddComponent<engine::Button>();
  b->onClick.push_back({tf->HasObject() ? &tf->object() : nullptr, "textFunc", "ButtonClicked", 0});
  const int clicksBefore = tf->totalClick;
  s().primaryButton = field;
  engine::Vec2 c = engine::Camera::Mapping(engine::MainCamera(s())).ToCanvas(2, 1);
  t.engine.TapCanvas(c.x, c.y);
  EXPECT_TRUE(v->clicked);
  EXPECT_EQ(tf->totalClick, clicksBefore);
  // Away from the virus the field takes the tap.
  t.engine.TapCanvas(100, 1800);
  EXPECT_EQ(tf->totalClick, clicksBefore + 1);
}

TEST_F(VirusHealth, TheTemplateIsParkedAndInert) {
  t.engine.Steps(30);
  EXPECT_FLOAT_EQ(virusTmpl->position().x, -20);
  EXPECT_FLOAT_EQ(virusTmpl->position().y, -20);
  EXPECT_FLOAT_EQ(virusTmpl->localRotation, 0);
  hero->SetPosition({-20, -20, 0});  // even on the cell
  t.engine.Steps(10);
  EXPECT_FALSE(virusTmpl->destroyed());
  EXPECT_EQ(Health::hitPoint, 0);
  EXPECT_EQ(textFunc::virusKill, 0);
}

TEST_F(VirusHealth, AVirusStartsOnTheRightEdgeAndHomesInOnTheCell) {
  textFunc::currentSwimLevel = textFunc::targetSwimLevel;  // the view stays: sizes as set here
  textFunc::enemyBoxWidth = 9;
  textFunc::enemyBoxHeight = 7;
  textFunc::virusSpeed = 3;
  auto* o = s().Copy(*virusTmpl);
  t.engine.Steps(2);
  EXPECT_LT(o->position().x, 9);
  EXPECT_GT(o->position().x, 9 - 3.0f / 60.0f - 1e-4f);
  EXPECT_LE(std::fabs(o->position().y), 1.5f * 7);
  float d0 = std::hypot(o->position().x - hero->position().x, o->position().y - hero->position().y);
  t.engine.Steps(60);
  float d1 = std::hypot(o->position().x - hero->position().x, o->position().y - hero->position().y);
  EXPECT_NEAR(d0 - d1, 3.0f, 0.01f);
  EXPECT_NEAR(o->localRotation, 100.0f * 61 / 60, 0.1f);
}

TEST_F(VirusHealth, AFullBarFadesOutOverFiftyOneFramesAndAHitShowsItAgain) {
  // The fixture's first frame found the bar full: it fades 5 per frame from 255.
  health->health = 100;
  t.engine.Steps(60);
  EXPECT_EQ(Health::alpha, 0);
  EXPECT_EQ(Opacity(), 0.0f);
  // Raising the ceiling while faded leaves it invisible.
  Health::maxHealth = 150;
  t.engine.Steps(10);
  EXPECT_EQ(Opacity(), 0.0f);
  Health::hitPoint = 1;
  t.engine.Step();
  EXPECT_EQ(Opacity(), 1.0f);
  // A ceiling lowered below the health clamps it on the next frame.
  Health::maxHealth = 50;
  t.engine.Step();
  EXPECT_LE(health->health, 50);
}

// A contact is heard as a hurt, a tapped virus as a pop; each once.
TEST_F(VirusHealth, ContactsAndKillsAreHeard) {
  auto plays = [&](const char* clip) {
    int n = 0;
    for (auto& [v, voice] : t.backend.audio().voices())
      if (voice.clip == clip) n += voice.plays;
    return n;
  };
  t.engine.Steps(2);
  Release(hero->position());
  VirusScript* tapped = Release({hero->position().x + 6, hero->position().y, 0});
  tapped->clicked = true;
  tapped->timer = 0;
  t.engine.Steps(8);
  EXPECT_EQ(plays("hurt"), 1);
  EXPECT_EQ(plays("virus_pop"), 1);
}

}  // namespace
