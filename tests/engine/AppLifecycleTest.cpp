#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/audio/SoundPlayer.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// A headless backend whose events arrive on given turns of the real-time loop. At each turn
// it notes how many frames had been stepped and drawn, and whether the music was audible.
struct TimedBackend : HeadlessBackend {
  struct Seen {
    int64_t stepped = 0;
    int drawn = 0;
    bool musicAudible = false;
  };
  std::map<int, InputEvent::Type> at;
  Engine* engine = nullptr;
  int turn = 0;
  std::map<int, Seen> seen;
  void PollEvents(std::vector<InputEvent>& out) override {
    ++turn;
    Seen s{engine->clock.frameCount, framesRendered(), false};
    for (auto& [v, voice] : audio().voices())
      if (voice.clip == "bgm_normal") s.musicAudible = audio().IsPlaying(v);
    seen[turn] = s;
    if (auto it = at.find(turn); it != at.end()) {
      InputEvent e;
      e.type = it->second;
      out.push_back(e);
    }
  }
};

struct AppLifecycle : ::testing::Test {
  AppLifecycle()
      : data(std::make_shared<std::map<std::string, PrefValue, std::less<>>>()),
        engine(backend, std::make_unique<Preferences>(std::make_unique<MemoryPrefsStorage>(data))) {
    engine.log.echoErrors = false;
    backend.engine = &engine;
    engine.RegisterScene("s", [](Scene& s) {
      auto* music = s.Create("music")->AddComponent<SoundPlayer>();
      music->clip = "bgm_normal";
      music->loop = true;
      music->playOnStart = true;
    });
    engine.LoadScene("s");
  }
  TimedBackend backend;
  std::shared_ptr<std::map<std::string, PrefValue, std::less<>>> data;
  Engine engine;
};

// Hidden from turn 20 to turn 60: no frame steps, nothing drawn, the music paused, the
// preferences saved; back in view everything goes on, without a burst of catch-up frames.
TEST_F(AppLifecycle, NothingRunsWhileTheWindowIsHidden) {
  using T = InputEvent::Type;
  backend.at = {{20, T::Background}, {40, T::PointerMove}, {60, T::Foreground}, {80, T::Quit}};
  engine.prefs().SetInt("probe", 7);
  engine.Run();
  auto& s = backend.seen;
  ASSERT_EQ(backend.turn, 80);
  EXPECT_GT(s[20].stepped, 10);
  EXPECT_TRUE(s[20].musicAudible);
  for (int turn = 22; turn <= 60; ++turn) {
    EXPECT_EQ(s[turn].stepped, s[21].stepped) << "a frame stepped while hidden, turn " << turn;
    EXPECT_EQ(s[turn].drawn, s[21].drawn) << "a frame drawn while hidden, turn " << turn;
    EXPECT_FALSE(s[turn].musicAudible) << "music while hidden, turn " << turn;
  }
  EXPECT_TRUE(data->count("probe")) << "saved on going to the background";
  EXPECT_TRUE(s[62].musicAudible);
  EXPECT_LE(s[62].stepped - s[61].stepped, 2) << "catch-up burst after returning";
  EXPECT_GT(s[80].stepped, s[62].stepped + 10);
}

}  // namespace
