#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

// W in every scene asks for a picture named by the date and time; a name already in use (an
// earlier picture, a link planted under the next name) is passed over, never written through.
TEST_F(MusicAndKeys, TheWKeyTakesANewNameInEveryScene) {
  const auto dir = std::filesystem::temp_directory_path() / ("eggrace-shots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::time_t when = 1798680000;  // a fixed moment
  ScreenCapture2::wallClock = [] { return std::time_t{1798680000}; };
  {
    std::ofstream(dir / ScreenCapture2::FileName(when, 1)) << "an earlier picture";
    std::ofstream(dir / "elsewhere.txt") << "not a picture";
    std::filesystem::create_symlink(dir / "elsewhere.txt", dir / ScreenCapture2::FileName(when, 2));
  }
  EXPECT_NE(ScreenCapture2::FileName(when, 1), ScreenCapture2::FileName(when + 1, 1));
  for (const char* scene : {"intro", "main", "final"}) {
    SCOPED_TRACE(scene);
    t.engine.LoadScene(scene);
    t.engine.Step();
    auto* cap = t.scene().FindComponent<ScreenCapture2>();
    ASSERT_NE(cap, nullptr);
    cap->folder = dir.string();
    const size_t before = t.backend.screenshotRequests().size();
    engine::InputEvent w;
    w.type = engine::InputEvent::Type::KeyDown;
    w.key = "W";
    t.engine.Queue(w);
    t.engine.Step();
    const auto& shots = t.backend.screenshotRequests();
    ASSERT_EQ(shots.size(), before + 3);  // two names passed over, then a new one
    EXPECT_EQ(shots.back().first, (dir / ScreenCapture2::FileName(when, 3)).string());
    EXPECT_EQ(shots.back().second, 2);  // twice the screen's resolution
  }
  std::ifstream earlier(dir / ScreenCapture2::FileName(when, 1)), other(dir / "elsewhere.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier picture");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "not a picture");
  ScreenCapture2::wallClock = [] { return std::time(nullptr); };
  std::filesystem::remove_all(dir);
}

}  // namespace
