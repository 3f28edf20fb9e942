#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptCommands.h"
#include "game/services/BreakCard.h"
#include "platform/engine/Engine.h"
#include "platform/script/ScriptRunner.h"
#include "platform/services/BreakCardAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

using engine::BreakCardAds;

namespace {

struct BreakCardTest : ::testing::Test {
  BreakCardTest() : ads(game::InstallBreakCardAds(t.engine, true, 60)) {
    auto& loc = t.engine.locale;
    loc.SetEntry("en", "UI", "breakCountdownPre", "in ");
    loc.SetEntry("en", "UI", "breakCountdownPost", " s");
    loc.SetEntry("en", "UI", "breakTeaser_0", "A fact");
    BreakCardAds::Handlers h;
    h.rewarded = [this](const auto&, const auto&) { events.push_back("rewarded"); };
    h.showFailed = [this](const auto&, const auto&) { events.push_back("failed"); };
    h.unavailable = [this] { events.push_back("unavailable"); };
    ads.Subscribe(h);
  }
  engine::SceneObject* Card() { return t.scene().Find("BreakCard"); }
  std::string Countdown() {
    auto* o = t.scene().Find("breakCountdown");
    return o ? o->GetComponent<engine::TextLabel>()->text : "<none>";
  }
  TestEngine t;
  BreakCardAds& ads;
  std::vector<std::string> events;
};

TEST_F(BreakCardTest, TheCardCountsDownThenPaysOutBetweenFramesAndCloses) {
  ASSERT_TRUE(ads.IsRewardedVideoAvailable());
  ads.ShowRewardedVideo();
  EXPECT_EQ(Card(), nullptr);  // built between frames
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  t.engine.Step();
  ASSERT_NE(Card(), nullptr);
  EXPECT_EQ(Countdown(), "in 1 s");
  t.engine.Steps(58);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(Card(), nullptr);
  t.engine.Step();  // the 60th frame of the card
  EXPECT_TRUE(events.empty());
  t.engine.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded"}));
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(BreakCardTest, TheCountdownRunsOnRealTimeWhileTheGameIsPaused) {
  t.engine.clock.timeScale = 0;
  ads.ShowRewardedVideo();
  t.engine.Steps(62);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded"}));
}

// The engine's ad service replaced while a card is up (the app installs another): the card
// runs out and closes, and its end reaches no one.
TEST_F(BreakCardTest, ACardOutlivingItsProviderEndsQuietly) {
  ads.ShowRewardedVideo();
  t.engine.Step();
  ASSERT_NE(Card(), nullptr);
  t.engine.SetAds(std::make_unique<engine::LocalRewardedAds>([](std::function<void()>) {}));
  t.engine.Steps(70);
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(BreakCardTest, ClosingEarlyEndsWithoutAnyEvent) {
  ads.ShowRewardedVideo();
  t.engine.Steps(10);
  ASSERT_NE(Card(), nullptr);
  t.scene().Find("breakCloseButton")->GetComponent<engine::Button>()->Click();
  t.engine.Steps(100);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(BreakCardTest, TheBackKeySkipsTheCardAndItTakesInputOverAnOpenPanel) {
  auto* below = t.scene().Create("offer");
  below->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  below->AddComponent<engine::Canvas>();
  below->AddComponent<engine::Panel>();  // a modal panel under the card
  ads.ShowRewardedVideo();
  t.engine.Step();
  ASSERT_NE(Card(), nullptr);
  EXPECT_TRUE(engine::PanelStack::Reaches(*t.scene().Find("breakCloseButton")));
  EXPECT_TRUE(engine::PanelStack::Back(t.scene()));
  t.engine.Steps(100);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(below->activeSelf());
}

// A panel that opens while the card is up (the cell dies during a video) must not take the
// input from under the card, which is drawn over it: the card's own buttons and the back key
// stay the card's, and the panel beneath gets them once the card is gone.
TEST_F(BreakCardTest, APanelOpenedDuringTheCardStaysBeneathIt) {
  auto* later = t.scene().Create("deadPanel");
  later->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  later->AddComponent<engine::Canvas>();
  auto* panel = later->AddComponent<engine::Panel>();
  panel->backCloses = false;  // a choice the player must make
  later->SetActive(false);
  ads.ShowRewardedVideo();
  t.engine.Step();
  ASSERT_NE(Card(), nullptr);
  later->SetActive(true);
  t.engine.Step();
  EXPECT_EQ(engine::PanelStack::Top(t.scene()), Card()->GetComponent<engine::Panel>());
  EXPECT_TRUE(engine::PanelStack::Reaches(*t.scene().Find("breakCloseButton")));
  EXPECT_TRUE(engine::PanelStack::Back(t.scene()));  // skips the card
  t.engine.Steps(2);
  EXPECT_EQ(Card(), nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(engine::PanelStack::Top(t.scene()), panel);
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
    ads.nextEnding = c.ending;
    ads.ShowRewardedVideo();
    t.engine.Step();
    EXPECT_EQ(Card() != nullptr, c.card);
    t.engine.Steps(40);  // a scripted close comes after 30 frames
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(ads.nextEnding, BreakCardAds::Ending::Reward);
  }
}

TEST_F(BreakCardTest, WithAdsOffNoVideoIsAvailableAndAShowAnswersUnavailable) {
  ads.enabled = false;
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  ads.ShowRewardedVideo();
  t.engine.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"unavailable"}));
  EXPECT_EQ(Card(), nullptr);
}

TEST_F(BreakCardTest, ACardGoneWithItsSceneEndsWithoutEvent) {
  t.engine.RegisterScene("other", [](engine::Scene&) {});
  ads.ShowRewardedVideo();
  t.engine.Steps(5);
  t.engine.LoadScene("other");
  t.engine.Steps(100);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(BreakCardTest, TheScriptCommandSetsHowTheNextVideoEndsAndRefusesOtherWords) {
  std::ostringstream out, err;
  engine::ScriptRunner r(t.engine, out, err);
  app::AddAdsScriptCommand(r, t.engine);
  EXPECT_EQ(r.RunText("frames 1\nads later\n"), 2);
  EXPECT_NE(err.str().find("script:2: ads takes reward, unavailable, fail or close, not 'later'"), std::string::npos)
      << err.str();
  EXPECT_EQ(t.engine.clock.frameCount, 0);  // refused before anything ran
  EXPECT_EQ(r.RunText("ads fail\n"), 0);
  EXPECT_EQ(ads.nextEnding, BreakCardAds::Ending::Fail);
  EXPECT_EQ(r.RunText("ads\n"), 2);
}

TEST(BreakCardScript, RefusedWhereTheServiceIsNotTheBreakCard) {
  TestEngine t;
  std::ostringstream out, err;
  engine::ScriptRunner r(t.engine, out, err);
  app::AddAdsScriptCommand(r, t.engine);
  EXPECT_EQ(r.RunText("frames 2\nads reward\n"), 2);
  EXPECT_NE(err.str().find("script:2: the ad service here is not the local break card"), std::string::npos)
      << err.str();
}

}  // namespace
