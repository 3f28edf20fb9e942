#include <gtest/gtest.h>

#include "game/intro/Music.h"
#include "game/intro/ScreenCapture2.h"
#include "game/stage/textFunc.h"
#include "platform/audio/SoundPlayer.h"
#include "tests/support/GameFixture.h"

using namespace game;

namespace {

struct MusicAndKeys : GameFixture {
  engine::SoundPlayer* normal = nullptr;
  engine::SoundPlayer* fever = nullptr;
  void Start() {
    LoadMain();
    normal = t.scene().Find("BGM_NORMAL")->GetComponent<engine::SoundPlayer>();
    fever = t.scene().Find("BGM_FEVER")->GetComponent<engine::SoundPlayer>();
    t.engine.Step();
  }
};

TEST_F(MusicAndKeys, FeverSwitchesTheMusicAndBothFlagsLeaveAPlayerPaused) {
  Start();
  EXPECT_TRUE(normal->isPlaying());  // the scene starts the normal music
  EXPECT_FALSE(fever->isPlaying());
  BGM_FEVER::play = true;
  BGM_NORMAL::stop = true;
  t.engine.Step();
  EXPECT_FALSE(normal->isPlaying());
  EXPECT_TRUE(fever->isPlaying());
  EXPECT_FALSE(BGM_FEVER::play);  // served requests are cleared
  EXPECT_FALSE(BGM_NORMAL::stop);
  BGM_FEVER::play = BGM_FEVER::stop = true;
  t.engine.Step();
  EXPECT_FALSE(fever->isPlaying());
}

TEST_F(MusicAndKeys, TheWKeyNamesScreenshotsByFrameCounter) {
  Start();
  auto* cap = t.scene().FindComponent<ScreenCapture2>();
  ASSERT_NE(cap, nullptr);
  cap->folder.clear();
  cap->idx = 37;
  engine::InputEvent w;
  w.type = engine::InputEvent::Type::KeyDown;
  w.key = "W";
  t.engine.Queue(w);
  t.engine.Steps(5);
  t.engine.Queue(w);
  t.engine.Step();
  const auto& shots = t.backend.screenshotRequests();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].first, "37.png");
  EXPECT_EQ(shots[0].second, 2);
  EXPECT_EQ(shots[1].first, "42.png");
}

}  // namespace
