#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/audio/SoundPlayer.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiLayer.h"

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
    backend.keepFrames = true;
    InstallUiLayer(engine);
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

// Hidden from turn 20 to turn 60 (and ten seconds pass on each hidden turn): no frame steps,
// nothing drawn, the music paused, the preferences saved; back in view everything goes on,
// without a burst of catch-up frames.
TEST_F(AppLifecycle, NothingRunsWhileTheWindowIsHidden) {
  using T = InputEvent::Type;
  backend.at = {{20, T::Background}, {40, T::PointerMove}, {60, T::Foreground}, {80, T::Quit}};
  engine.prefs().SetInt("probe", 7);
  double now = 100;
  while (!engine.quitRequested()) {
    engine.Frame(now);
    now += engine.inBackground() ? 10.0 : 1.0 / 60;
  }
  auto& s = backend.seen;
  ASSERT_EQ(backend.turn, 80);
  EXPECT_GT(s[20].stepped, 10);
  EXPECT_EQ(s[20].drawn, 19) << "one drawing per frame in view";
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

// How many fixed steps a frame runs for the time its caller hands it: one per 1/60 s that came
// due, at most Engine::kMaxStepsPerFrame, longer gaps and a clock that goes back dropped.
TEST_F(AppLifecycle, FrameRunsTheStepsDueByItsTime) {
  constexpr double S = 1.0 / 60;
  struct Case {
    const char* what;
    std::vector<double> nows;  // the times of consecutive frames
    std::vector<int> steps;    // steps each of them runs
  };
  const Case cases[] = {
      {"the first frame steps once", {7.0}, {1}},
      {"frames one step apart", {0, S, 2 * S, 3 * S}, {1, 1, 1, 1}},
      {"a 120 Hz display", {0, S / 2, S, 1.5 * S, 2 * S}, {1, 0, 1, 0, 1}},
      {"a 30 Hz display", {0, 2 * S, 4 * S}, {1, 2, 2}},
      {"a display a hair early", {0, S - 1e-6, 2 * S - 2e-6}, {1, 1, 1}},
      {"a long gap is dropped", {0, 1.0, 1.0 + S}, {1, Engine::kMaxStepsPerFrame, 1}},
      {"a clock that goes back", {5.0, 5.0 + S, 1.0, 1.0 + S}, {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    TimedBackend b;
    Engine e(b, std::make_unique<Preferences>(std::make_unique<MemoryPrefsStorage>()));
    e.log.echoErrors = false;
    b.engine = &e;
    std::vector<int> got;
    int64_t before = e.clock.frameCount;
    for (double now : c.nows) {
      got.push_back(e.Frame(now));
      EXPECT_EQ(e.clock.frameCount - before, got.back()) << c.what;
      before = e.clock.frameCount;
    }
    EXPECT_EQ(got, c.steps) << c.what;
  }
  // Driven at k / 60 for frame k, a long run steps exactly once per frame.
  for (int64_t k = 1; k <= 200000; ++k) ASSERT_EQ(engine.Frame(1e6 + static_cast<double>(k) * S), 1) << "frame " << k;
}

}  // namespace
