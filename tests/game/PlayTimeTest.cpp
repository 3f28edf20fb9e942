// The saved play time counts every second of play once: the total loaded plus the game time
// since that load, across a revival, a restart and the new race after the ending.
#include <gtest/gtest.h>

#include "game/stage/textFunc.h"
#include "platform/engine/Engine.h"
#include "tests/support/GameFixture.h"

using game::textFunc;

namespace {

struct PlayTime : GameFixture {
  textFunc* tf = nullptr;
  void Start() {
    LoadMain();
    t.engine.Step();
    tf = t.scene().FindComponent<textFunc>();
    ASSERT_NE(tf, nullptr);
    textFunc::feverGoal = 1 << 30;
  }
  int Saved() { return t.engine.prefs().GetInt("playTime"); }
  void Play(int seconds) { t.engine.Steps(seconds * 60); }
};

TEST_F(PlayTime, EachSecondCountsOnceAcrossRevivalRestartAndEnding) {
  auto& p = t.engine.prefs();
  p.SetInt("Scene", 1);  // a race in progress, 100 s played in earlier launches
  p.SetInt("playTime", 100);
  p.SetInt("currentScore", 300000000);
  Start();
  Play(10);
  EXPECT_NEAR(Saved(), 110, 1);

  // Dead for 5 s (nothing is saved), then revived: the race goes on from its last save.
  textFunc::dead = true;
  Play(5);
  EXPECT_NEAR(Saved(), 110, 1);
  tf->Resume();
  Play(4);
  EXPECT_NEAR(Saved(), 114, 1);  // not the 19 s since the stage began again

  // A new race from scratch starts from nothing.
  tf->ReStart();
  Play(3);
  EXPECT_NEAR(Saved(), 3, 1);

  // The new race after the ending, in the same run.
  p.SetInt("Ending", 1);
  LoadMain();
  t.engine.Step();
  Play(6);
  EXPECT_NEAR(Saved(), 6, 1);
}

}  // namespace
