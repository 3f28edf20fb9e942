// The facades game code calls (sounds, settings, scenes, screenshots) reach the current engine,
// and with no engine they answer without crashing: nothing plays, settings stay in memory, no
// scene loads (logged), no screenshot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace engine;

bool Logged(const LogSink& log, const std::string& text) {
  for (const auto& l : log.Lines())
    if (l.level == LogLevel::Error && l.text == text) return true;
  return false;
}

TEST(Facades, ReachTheCurrentEngineOrAnswerWithoutOne) {
  for (bool withEngine : {true, false}) {
    SCOPED_TRACE(withEngine ? "with an engine" : "without an engine");
    std::optional<TestEngine> t;
    LogSink log;
    if (withEngine) {
      t.emplace();
      t->engine.RegisterScene("next", [](Scene&) {});
    } else {
      log.echoErrors = false;
      Log::SetSink(&log);
    }
    const LogSink& lines = withEngine ? t->engine.log : log;

    const int voice = PlayOneShot("buy", 0.5f);
    EXPECT_EQ(voice >= 0, withEngine);
    if (withEngine) EXPECT_EQ(t->backend.audio().voices().at(voice).clip, "buy");

    AppSettings s = Settings();
    s.musicVolume = 0.25f;
    s.muted = !s.muted;
    SetSettings(s);
    EXPECT_EQ(Settings().musicVolume, 0.25f);
    EXPECT_EQ(Settings().muted, s.muted);
    if (withEngine) EXPECT_EQ(t->engine.settings().musicVolume, 0.25f);

    EXPECT_EQ(HasScene("next"), withEngine);
    LoadScene("next");
    if (withEngine) EXPECT_EQ(CurrentScene().name(), "next");
    EXPECT_EQ(Logged(lines, "no scene named 'next'"), !withEngine);

    EXPECT_FALSE(SaveScreenshot("shot.png", 2));  // headless: no pixels either way
    if (withEngine) EXPECT_EQ(t->backend.screenshotRequests().size(), 1u);

    if (!withEngine) {
      SetSettings(AppSettings{});
      Log::SetSink(nullptr);
    }
  }
}

}  // namespace
