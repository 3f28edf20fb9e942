#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/WorldPass.h"
#include "tests/support/StageFixture.h"

using game::Health;
using game::textFunc;
using game::VirusScript;

namespace {

// A few thousand frames of a race with viruses: some are tapped, the rest reach the cell; the
// cell dies and comes back through the break card.
struct VirusRace : StageFixture {
  VirusRace() : StageFixture(true) {}
};

TEST_F(VirusRace, TappedVirusesCountKillsTheOthersKillTheCellAndTheBreakCardRevivesIt) {
  textFunc::feverGoal = 1000000;
  t.engine.Step();
  Health::maxHealth = 100;
  Health::healPoint = 2;
  health->health = 100;
  textFunc::myPoint = 4321;
  textFunc::virusKill = 0;
  textFunc::deadCount = 0;
  textFunc::tutorial = 6;  // viruses come from this step on
  textFunc::virusCount = 12;
  // The camera is needed to tap viruses on the field.
  auto* camObj = s().Create("Main Camera");
  camObj->AddComponent<engine::Camera>()->orthographicSize = 6;

  int tapped = 0;
  bool died = false;
  int64_t deathFrame = 0;
  for (int frame = 0; frame < 3000 && !died; ++frame) {
    // Tap every second virus that shows up, as soon as it is on the field.
    for (auto* v : s().FindComponents<VirusScript>()) {
      if (v->object().name() != VirusScript::kCopyName || v->clicked || v->hit) continue;
      if (v->object().id() % 2 != 0) continue;
      engine::Vec3 p = v->object().position();
      if (p.x > 8) continue;
      ASSERT_TRUE(engine::TapWorld(s(), p.x, p.y));
      ++tapped;
    }
    t.engine.Step();
    if (textFunc::dead) {
      died = true;
      deathFrame = engine::Time().frameCount;
    }
  }
  ASSERT_TRUE(died) << "health " << health->health;
  EXPECT_TRUE(deadPanel->activeSelf());
  EXPECT_GT(tapped, 0);
  t.engine.Steps(6);  // let the tapped ones resolve
  EXPECT_GE(textFunc::virusKill, 1);
  EXPECT_LE(textFunc::virusKill, tapped);
  // The last periodic save before the death holds the race; dead, nothing more is saved.
  const int savedKills = engine::Prefs().GetInt("virusKill");
  const int savedPoints = engine::Prefs().GetInt("myPoint");
  EXPECT_EQ(savedPoints, 4321);

  // Revive through the break card: its 60 frames, then the reward between frames.
  tf->ShowAd();
  EXPECT_TRUE(tf->OnAds);
  t.engine.Step();
  ASSERT_NE(s().Find("BreakCard"), nullptr);
  t.engine.Steps(59);
  EXPECT_TRUE(textFunc::dead);
  t.engine.Step();
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(tf->OnAds);
  EXPECT_FALSE(deadPanel->activeSelf());
  EXPECT_EQ(s().Find("BreakCard"), nullptr);
  EXPECT_EQ(textFunc::deadCount, 1);
  EXPECT_EQ(textFunc::virusKill, savedKills);
  EXPECT_EQ(textFunc::myPoint, savedPoints);
  t.engine.Step();
  EXPECT_EQ(Viruses(), 0u);
  EXPECT_FLOAT_EQ(health->health, static_cast<float>(Health::maxHealth));
  EXPECT_GT(engine::Time().frameCount, deathFrame + 60);
  // The race goes on: the next periodic check saves again, with the revival counted.
  t.engine.Steps(31);
  EXPECT_EQ(engine::Prefs().GetInt("deadCount"), 1);
}

}  // namespace
