#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/BreakCardAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

using engine::BreakCardAds;

namespace {

struct BreakCardTest : ::testing::Test {
  BreakCardTest() {
    BreakCardAds::Content c;
    c.cardSprite = "break_card";
    c.titleKey = "t";
    c.countdownPreKey = "pre";
    c.countdownPostKey = "post";
    c.teaserKeys = {"tease"};
    t.engine.locale.SetEntry("en", "UI", "t", "Break");
    t.engine.locale.SetEntry("en", "UI", "pre", "in ");
    t.engine.locale.SetEntry("en", "UI", "post", " s");
    t.engine.locale.SetEntry("en", "UI", "tease", "A fact");
    auto post = [this](std::function<void()> fn) { t.engine.Post(std::move(fn)); };
    auto p = std::make_unique<BreakCardAds>(post, c, 60);
    ads = p.get();
    t.engine.ads = std::move(p);
    BreakCardAds::Handlers h;
    h.rewarded = [this](const auto&, const auto&) { events.push_back("rewarded"); };
    h.showFailed = [this](const auto&, const auto&) { events.push_back("failed"); };
    h.unavailable = [this] { events.push_back("unavailable"); };
    ads->Subscribe(h);
  }
  engine::SceneObject* Card() { return t.scene().Find("BreakCard"); }
  std::string Countdown() {
    auto* o = t.scene().Find("breakCountdown");
    return o ? o->GetComponent<engine::TextLabel>()->text : "<none>";
  }
  TestEngine t;
  BreakCardAds* ads = nullptr;
  std::vector<std::string> events;
};

TEST_F(BreakCardTest, TheCardCountsDownThenPaysOutBetweenFramesAndCloses) {
  ASSERT_TRUE(ads->IsRewardedVideoAvailable());
  ads->ShowRewardedVideo();
  EXPECT_EQ(Card(), nullptr);  // built between frames
  EXPECT_FALSE(ads->IsRewardedVideoAvailable());
  t.engine.Step();
  ASSERT_NE(Card(), nullptr);
  EXPECT_EQ(Countdown(), "in 1 s");
  EXPECT_EQ(t.scene().Find("breakTeaser")->GetComponent<engine::TextLabel>()->text, "A fact");
  t.engine.Steps(58);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(Card(), nullptr);
  t.engine.Step();  // the 60th frame of the card
  EXPECT_TRUE(events.empty());
  t.engine.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded"}));
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST_F(BreakCardTest, TheCountdownRunsOnRealTimeWhileTheGameIsPaused) {
  t.engine.clock.timeScale = 0;
  ads->ShowRewardedVideo();
  t.engine.Steps(62);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded"}));
}

TEST_F(BreakCardTest, ClosingEarlyEndsWithoutAnyEvent) {
  ads->ShowRewardedVideo();
  t.engine.Steps(10);
  ASSERT_NE(Card(), nullptr);
  t.scene().Find("breakCloseButton")->GetComponent<engine::Button>()->Click();
  t.engine.Steps(100);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST_F(BreakCardTest, ScriptedEndingsAndTheDefaultAfterEachShow) {
  struct Case {
    BreakCardAds::Ending ending;
    std::vector<std::string> events;
    bool card;
  } cases[] = {
      {BreakCardAds::Ending::Unavailable, {"unavailable"}, false},
      {BreakCardAds::Ending::Fail, {"failed"}, false},
      {BreakCardAds::Ending::Close, {}, true},
  };
  for (const Case& c : cases) {
    events.clear();
    ads->nextEnding = c.ending;
    ads->ShowRewardedVideo();
    t.engine.Step();
    EXPECT_EQ(Card() != nullptr, c.card);
    t.engine.Steps(40);  // a scripted close comes after 30 frames
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(ads->nextEnding, BreakCardAds::Ending::Reward);
  }
}

TEST_F(BreakCardTest, WithAdsOffNoVideoIsAvailableAndAShowAnswersUnavailable) {
  ads->enabled = false;
  EXPECT_FALSE(ads->IsRewardedVideoAvailable());
  ads->ShowRewardedVideo();
  t.engine.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"unavailable"}));
  EXPECT_EQ(Card(), nullptr);
}

TEST_F(BreakCardTest, ACardGoneWithItsSceneEndsWithoutEvent) {
  t.engine.RegisterScene("other", [](engine::Scene&) {});
  ads->ShowRewardedVideo();
  t.engine.Steps(5);
  t.engine.LoadScene("other");
  t.engine.Steps(100);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST(BreakCardEnding, Words) {
  BreakCardAds::Ending e;
  EXPECT_TRUE(BreakCardAds::ParseEnding("close", e));
  EXPECT_EQ(e, BreakCardAds::Ending::Close);
  EXPECT_FALSE(BreakCardAds::ParseEnding("later", e));
}

}  // namespace
