#include <gtest/gtest.h>

#include "game/bot/BotReport.h"
#include "game/bot/PlayBot.h"
#include "game/actors/Health.h"
#include "game/scenes/GameScenes.h"
#include "game/stage/textFunc.h"
#include "game/services/BreakCard.h"
#include "game/state/GameState.h"
#include "game/stores/store.h"
#include "tests/support/TestEngine.h"

using game::bot::Milestone;
using game::bot::PlayBot;
using game::bot::Report;
using game::bot::Style;

namespace {

// A fresh install played by the bot for `frames` frames, with the desktop's videos (the break
// card) as in a headless run of the app, or without any video.
Report Play(uint64_t seed, Style style, int64_t frames, bool videos = true) {
  game::ResetClassFields();
  Report r;
  {
    TestEngine t(seed);
    t.engine.locale.LoadTables(engine::AssetDir() + "/strings");
    game::InstallBreakCardAds(t.engine, videos, 60);
    game::RegisterGameScenes(t.engine);
    t.engine.LoadScene("main");
    game::bot::Options o;
    o.style = style;
    o.seed = seed;
    o.maxFrames = frames;
    PlayBot bot(t.engine, o);
    while (bot.Step()) {
    }
    bot.Finish("frame limit");
    r = bot.report();
  }
  game::ResetClassFields();
  return r;
}

nlohmann::json WithoutWallClock(const Report& r) {
  nlohmann::json j = r.Json();
  j.erase("wall");
  return j;
}

double TapsPerSecond(const Report& r) { return static_cast<double>(r.taps) / r.playSeconds; }

}  // namespace

TEST(PlayBot, TheSameSeedPlaysTheSameGameAndAnotherSeedAnother) {
  const Report a = Play(7, Style::Focused, 3 * 60 * 60);
  const Report b = Play(7, Style::Focused, 3 * 60 * 60);
  EXPECT_EQ(WithoutWallClock(a), WithoutWallClock(b));
  const Report c = Play(8, Style::Focused, 3 * 60 * 60);
  EXPECT_NE(WithoutWallClock(a).dump(), WithoutWallClock(c).dump());
}

TEST(PlayBot, TakesOfferedStylesThroughTheVideoAndGoesOnWithoutOne) {
  // The swim store offers the hidden style after a shown one for a video.
  const Report with = Play(4, Style::Focused, 2 * 60 * 60);
  EXPECT_TRUE(with.Has("swim-style-2")) << with.Markdown();
  const Report without = Play(4, Style::Focused, 5 * 60 * 60, false);
  EXPECT_FALSE(without.Has("swim-style-2"));
  EXPECT_TRUE(without.Has("first-fever"));  // the offer without a video does not hold the bot
  EXPECT_GT(TapsPerSecond(without), 4.0);
}

// The cell is hit hard after two minutes of play (the test does that, not the bot): the bot
// revives through the video, or restarts when no video comes.
Report DieOnce(bool videos) {
  game::ResetClassFields();
  Report r;
  {
    TestEngine t(9);
    t.engine.locale.LoadTables(engine::AssetDir() + "/strings");
    game::InstallBreakCardAds(t.engine, videos, 60);
    game::RegisterGameScenes(t.engine);
    t.engine.LoadScene("main");
    game::bot::Options o;
    o.seed = 9;
    o.maxFrames = 4 * 60 * 60;
    PlayBot bot(t.engine, o);
    while (bot.Step())
      if (t.engine.clock.frameCount == 2 * 60 * 60) game::Health::hitPoint = 100000;
    bot.Finish("frame limit");
    r = bot.report();
    EXPECT_FALSE(game::textFunc::dead);
  }
  game::ResetClassFields();
  return r;
}

TEST(PlayBot, RevivesThroughTheVideoOrRestartsWithoutOne) {
  const Report revived = DieOnce(true);
  EXPECT_EQ(revived.deaths, 1);
  EXPECT_EQ(revived.revivals, 1);
  EXPECT_EQ(revived.restarts, 0);
  EXPECT_TRUE(revived.Has("first-revival"));
  const Report restarted = DieOnce(false);
  EXPECT_EQ(restarted.deaths, 1);
  EXPECT_EQ(restarted.revivals, 0);
  EXPECT_EQ(restarted.restarts, 1);
  EXPECT_FALSE(restarted.Has("first-revival"));
  // After the restart the race goes on and is tapped again.
  EXPECT_GT(restarted.taps, 4 * 60 * 4);
}

TEST(PlayBot, EachStyleTapsAtItsRateAndBuysThroughTheStore) {
  struct Case {
    Style style;
    double minRate, maxRate;  // field taps per second of play, store visits included
  };
  for (const Case& c : {Case{Style::Focused, 5.0, 7.5}, Case{Style::Casual, 2.2, 3.8}}) {
    SCOPED_TRACE(c.style == Style::Focused ? "focused" : "casual");
    const Report r = Play(3, c.style, 10 * 60 * 60);
    EXPECT_GE(TapsPerSecond(r), c.minRate);
    EXPECT_LE(TapsPerSecond(r), c.maxRate);
    // Purchases reach the store only through its buttons on the screen.
    int levels = 0;
    for (int l : r.storeLevels) levels += l;
    EXPECT_GT(levels, 3);
    EXPECT_GT(r.presses, 2 * levels);  // the store is opened and closed around purchases
    EXPECT_TRUE(r.Has("first-fever"));
    EXPECT_LT(r.position, r.milestones.front().position + 1);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    for (size_t i = 1; i < r.milestones.size(); ++i) EXPECT_GE(r.milestones[i].frame, r.milestones[i - 1].frame);
    // One position a second of play.
    EXPECT_EQ(r.positions.size(), static_cast<size_t>(r.frames / 60));
  }
}

TEST(PlayBot, EveryMilestoneIdIsKnownOnceAndUnknownOnesAreNot) {
  const auto& ids = game::bot::MilestoneIds();
  for (const auto& id : ids) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
  for (const char* id : {"first-fever", "position-300M", "position-20000", "final-stage", "new-race"})
    EXPECT_TRUE(game::bot::IsMilestoneId(id)) << id;
  for (const char* id : {"", "first fever", "position-5"}) EXPECT_FALSE(game::bot::IsMilestoneId(id)) << id;
}

TEST(BotReport, TextsChartAndJson) {
  EXPECT_EQ(game::bot::ClockText(0), "0:00");
  EXPECT_EQ(game::bot::ClockText(59.9), "0:59");
  EXPECT_EQ(game::bot::ClockText(3723), "1:02:03");
  EXPECT_EQ(game::bot::GroupedInt(395783261), "395 783 261");
  EXPECT_EQ(game::bot::GroupedInt(-20000), "-20 000");
  EXPECT_EQ(game::bot::GroupedInt(999), "999");

  Report r;
  r.style = "focused";
  r.milestones.push_back({"first-fever", "first fever", 600, 10, 10, 0.5, 395000000});
  r.milestones.push_back({"position-20000", "position <20 000>", 6000, 100, 100, 2.5, 19000});
  // The opening has no position yet; a count gone below zero is no position either.
  r.positions.emplace_back(0, 0);
  for (int s = 1; s <= 100; ++s) r.positions.emplace_back(s, s == 50 ? -5 : 395000000 - s * 3000000);
  r.frames = 6000;
  r.playSeconds = 100;
  r.wallSeconds = 2;
  const std::string svg = r.Svg();
  size_t lines = 0;
  for (size_t p = svg.find("<polyline"); p != std::string::npos; p = svg.find("<polyline", p + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
  size_t circles = 0;
  for (size_t p = svg.find("<circle"); p != std::string::npos; p = svg.find("<circle", p + 1)) ++circles;
  EXPECT_EQ(circles, 2u);
  EXPECT_NE(svg.find("position &lt;20 000&gt;"), std::string::npos);  // labels are escaped
  EXPECT_EQ(svg.find("<20 000>"), std::string::npos);
  const std::string md = r.Markdown();
  EXPECT_NE(md.find("| first fever | 0:10 | 600 |"), std::string::npos);
  EXPECT_NE(md.find("3 000 frames per second"), std::string::npos);
  // Wall-clock values live under "wall" only.
  nlohmann::json j = r.Json();
  EXPECT_EQ(j["wall"]["framesPerSecond"], 3000.0);
  EXPECT_EQ(j["wall"]["milestones"]["position-20000"], 2.5);
  EXPECT_FALSE(j["milestones"][0].contains("wallSeconds"));
}
