#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/actors/balloon.h"
#include "game/intro/Music.h"
#include "game/intro/TranstitionScript.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/scenes/GameScenes.h"
#include "tests/support/GameFixture.h"
#include "tests/support/StageFixture.h"

using game::Health;
using game::swimStore;
using game::textFunc;
using Outcome = engine::LocalRewardedAds::Outcome;

namespace {

struct StageCommands : StageFixture {
  StageCommands() { textFunc::feverGoal = 1000000; }
  void Kill() {
    health->health = -5;
    Health::hitPoint = 10;
    t.engine.Step();
    ASSERT_TRUE(textFunc::dead);
  }
  bool Logged(const std::string& line) {
    auto l = Log();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

TEST_F(StageCommands, PauseStopsGameTimeAndTheFairyAndContinueRestartsThem) {
  t.engine.Step();
  EXPECT_FALSE(pausePanel->activeSelf());  // start-up hides it
  tf->PauseGame();
  EXPECT_TRUE(pausePanel->activeSelf());
  EXPECT_TRUE(tf->gamePaused);
  EXPECT_TRUE(fairy->fairyPause);
  const double before = engine::Time().time;
  const float savedPoints = engine::Prefs().GetInt("myPoint");
  textFunc::myPoint = 777;
  t.engine.Steps(90);
  EXPECT_EQ(engine::Time().time, before);
  EXPECT_EQ(engine::Prefs().GetInt("myPoint"), savedPoints);  // no periodic save while paused
  tf->ResumeGame();
  EXPECT_FALSE(pausePanel->activeSelf());
  EXPECT_FALSE(tf->gamePaused);
  EXPECT_FALSE(fairy->fairyPause);
  EXPECT_EQ(engine::Time().timeScale, 1);
  t.engine.Steps(31);
  EXPECT_GT(engine::Time().time, before);
  EXPECT_EQ(engine::Prefs().GetInt("myPoint"), 777);
}

TEST_F(StageCommands, RevivalLoadsTheLastSaveAndCountsOneMoreRevival) {
  t.engine.Step();
  textFunc::myPoint = 500;
  textFunc::deadCount = 2;
  t.engine.Steps(30);  // a periodic save
  ASSERT_EQ(engine::Prefs().GetInt("myPoint"), 500);
  s().Copy(*virusTmpl);
  Kill();
  textFunc::myPoint = 900;  // earned after the death: not saved, and lost by the revival
  t.engine.Steps(31);
  EXPECT_EQ(engine::Prefs().GetInt("myPoint"), 500);
  game::TranstitionScript::goEnd = false;
  game::BGM_NORMAL::play = game::MagicSound::play = false;
  VideoAvailable(Outcome::Rewarded);
  tf->ShowAd();
  EXPECT_TRUE(tf->OnAds);
  t.engine.Step();
  EXPECT_FALSE(tf->OnAds);
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(deadPanel->activeSelf());
  EXPECT_EQ(textFunc::myPoint, 500);
  EXPECT_EQ(textFunc::deadCount, 3);
  EXPECT_TRUE(game::TranstitionScript::goEnd);
  EXPECT_TRUE(game::BGM_NORMAL::play || game::MagicSound::play);
  EXPECT_EQ(Viruses(), 0u);
  t.engine.Step();
  EXPECT_EQ(health->health, static_cast<float>(Health::maxHealth));  // refilled
  EXPECT_EQ(swimStore::storeStatue[0], 1);  // the swim store is untouched
}

TEST_F(StageCommands, ARestartDuringAFeverStartsANewRaceAndTheFeverRunsOut) {
  t.engine.Step();
  textFunc::myPoint = 5000;
  textFunc::tutorial = 7;
  swimStore::storeStatue = {4, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  textFunc::onFever = true;
  textFunc::targetSwimLevel = 3;
  tf->onFeverTime = static_cast<float>(engine::Time().time) + 2;
  t.engine.Steps(30);
  Kill();
  const int64_t frame = engine::Time().frameCount;
  tf->ReStart();
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(deadPanel->activeSelf());
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(textFunc::tutorial, 0);
  EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(game::balloon::timer, static_cast<float>(frame + 90));
  EXPECT_TRUE(game::balloon::showMsg);
  EXPECT_EQ(game::balloon::msg.front(), '[');
  EXPECT_EQ(tf->totalClick, 1);  // the restart's tap
  EXPECT_TRUE(game::BGM_NORMAL::play);
  EXPECT_TRUE(game::BGM_FEVER::stop);
  // The fever keeps running to its end and then lowers the reset level by one.
  EXPECT_TRUE(textFunc::onFever);
  t.engine.Steps(150);
  EXPECT_FALSE(textFunc::onFever);
  EXPECT_EQ(textFunc::targetSwimLevel, -1);
}

TEST_F(StageCommands, AfterARestartOrARevivalTheCellWearsAStyleTheRaceHas) {
  t.engine.Step();
  swimStore::storeStatue = {4, 4, 1, 0, 0, 0, 0, 0, 0, 0};
  t.engine.Steps(30);  // saved with styles 1 and 2 complete
  textFunc::myPoint = 100000;
  swim->BuyButtonClicked(2);  // bought after the save
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 3);
  Kill();
  tf->Resume();
  EXPECT_EQ(swimStore::storeStatue[2], 1);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 2);  // the saved race's best style
  EXPECT_FLOAT_EQ(swimStore::multipleier, 1 + 1.8f + 2.08f + 2.41f + 3.24f + 3.75f + 4.35f);
  t.engine.Step();  // the health refills
  Kill();
  tf->ReStart();
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 1);
  EXPECT_EQ(swimStore::multipleier, 1);
  EXPECT_EQ(swim->storeTitleText[1]->text, "?????");
}

TEST_F(StageCommands, AReviveAdThatCannotBeShownLeavesTheCellDeadWithANotice) {
  t.engine.Step();
  Kill();
  Log();
  tf->ShowAd();  // the test provider has no video
  EXPECT_TRUE(textFunc::dead);
  EXPECT_TRUE(deadPanel->activeSelf());
  EXPECT_FALSE(tf->OnAds);
  EXPECT_TRUE(reviveNotice->activeSelf());
  EXPECT_EQ(reviveNotice->GetComponent<engine::TextLabel>()->text, "no video");
  t.engine.Steps(game::RewardedAdsManager::kNoticeFrames);
  EXPECT_FALSE(reviveNotice->activeSelf());
}

TEST_F(StageCommands, TheSwimAdClearsTheVirusesEvenWithoutAVideo) {
  t.engine.Step();
  s().Copy(*virusTmpl);
  s().Copy(*virusTmpl);
  t.engine.Step();
  ASSERT_EQ(Viruses(), 2u);
  swim->BuyButtonClicked(1);
  Log();
  offer->WatchAds();
  auto lines = Log();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "show ads (isSwimAd : True)");
  EXPECT_EQ(lines[1], "ad failed : ! isRewardedVideoAvailable");
  EXPECT_EQ(lines[2], "ad failed");
  EXPECT_FALSE(tf->OnAds);
  EXPECT_TRUE(adsPanel->activeSelf());
  EXPECT_TRUE(swimNotice->activeSelf());
  t.engine.Step();
  EXPECT_EQ(Viruses(), 0u);
  EXPECT_FALSE(virusTmpl->destroyed());
}

TEST_F(StageCommands, NinePressesDoNothingAndTheTenthOpensTheDebugPanel) {
  t.engine.Step();
  EXPECT_FALSE(debugPanel->activeSelf());
  for (int i = 0; i < 9; ++i) tf->TestButton();
  EXPECT_FALSE(debugPanel->activeSelf());
  EXPECT_EQ(tf->DebugBtnCount, 9);
  tf->TestButton();
  EXPECT_TRUE(debugPanel->activeSelf());
  EXPECT_EQ(tf->DebugBtnCount, 0);
  tf->TestButton4();
  EXPECT_FALSE(debugPanel->activeSelf());
}

TEST_F(StageCommands, DebugButtonsGivePointsResetTheRaceAndLockTheCollection) {
  t.engine.Step();
  s().Copy(*virusTmpl);
  t.engine.Step();
  textFunc::myPoint = 5;
  tf->TestButton2();
  EXPECT_EQ(textFunc::myPoint, 100005);
  t.engine.Step();
  EXPECT_EQ(Viruses(), 0u);

  game::Dictionary::dicStatue = std::vector<int>(15, 2);
  swim->BuyButtonClicked(0);  // a style the reset takes away
  ASSERT_EQ(heroAnim->GetInteger("LEVEL"), 1);
  swimStore::storeStatue = {4, 4, 1, 0, 0, 0, 0, 0, 0, 0};
  swim->BuyButtonClicked(1);
  ASSERT_EQ(heroAnim->GetInteger("LEVEL"), 2);
  t.engine.Steps(30);  // saved with the collection
  tf->TestButton3();
  EXPECT_EQ(game::Dictionary::dicStatue, std::vector<int>(15, 0));
  EXPECT_EQ(textFunc::myPoint, 0);
  // The new race's look, multiplier and rows, not the erased ones.
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 1);
  EXPECT_EQ(swimStore::multipleier, 1);
  EXPECT_EQ(swim->storeTitleText[1]->text, "?????");
  EXPECT_EQ(engine::Prefs().GetString("dicStatue"), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");

  tf->TestButton5();
  tf->TestButton5();
  EXPECT_EQ(tf->achIdx, 2);
}

TEST_F(StageCommands, ViruesAreReleasedFromTheQueueOnlyFromTutorialStepSixAndNotDuringAnAd) {
  t.engine.Step();
  textFunc::virusCount = 30;
  t.engine.Steps(60);
  EXPECT_EQ(Viruses(), 0u);  // tutorial step 0
  textFunc::tutorial = 6;
  tf->OnAds = true;
  t.engine.Steps(60);
  EXPECT_EQ(Viruses(), 0u);
  tf->OnAds = false;
  t.engine.Steps(300);
  EXPECT_GT(Viruses(), 0u);
  EXPECT_EQ(static_cast<int>(Viruses()) + textFunc::virusCount, 30);
}

// A revive video skipped before its end pays nothing and leaves the ad flag up; the new race
// that follows must not keep holding the viruses back for the rest of the run.
struct StageCommandsOnBreakCard : StageFixture {
  StageCommandsOnBreakCard() : StageFixture(true) { textFunc::feverGoal = 1000000; }
};

TEST_F(StageCommandsOnBreakCard, ANewRaceAfterASkippedReviveVideoGetsItsVirusesAgain) {
  t.engine.Step();
  health->health = -5;
  Health::hitPoint = 10;
  t.engine.Step();
  ASSERT_TRUE(textFunc::dead);
  tf->ShowAd();
  t.engine.Step();
  auto* card = s().FindComponent<game::BreakCard>();
  ASSERT_NE(card, nullptr);
  card->Close();  // skipped: no reward
  t.engine.Steps(2);
  EXPECT_TRUE(textFunc::dead);
  EXPECT_TRUE(tf->OnAds);  // no event for a video closed early
  tf->ReStart();
  EXPECT_FALSE(tf->OnAds);
  textFunc::tutorial = 6;
  textFunc::virusCount = 30;
  t.engine.Steps(300);
  EXPECT_GT(Viruses(), 0u);
}

}  // namespace

namespace {

// The hidden corner of the shipped scene: in a normal launch it is ordinary field (ten taps
// there are ten taps on the race); a developer's launch (--debug) wires it to the debug
// panel, whose "reset everything" asks before it erases anything.
struct DebugCorner : GameFixture {
  void TestBody() override {}
  void Start(bool debugTools) {
    game::RegisterGameScenes(t.engine, debugTools);
    LoadMain();
    t.engine.Step();
    tf = t.scene().FindComponent<textFunc>();
  }
  engine::SceneObject* Obj(const std::string& name) { return t.scene().Find(name, true); }
  void Tap(float x, float y) {
    t.engine.TapCanvas(x, y);
    t.engine.Step();
  }
  void Press(const std::string& name) {
    engine::Rect r = Obj(name)->AbsoluteRect();
    Tap(r.x + r.w / 2, r.y + r.h / 2);
  }
  int Taps() { return engine::Prefs().GetInt("totalClick") + tf->totalClick; }
  textFunc* tf = nullptr;
};

TEST(DebugCornerTest, OnlyADevelopersLaunchOpensTheDebugPanelAndItsResetAsksFirst) {
  for (bool debugTools : {false, true}) {
    SCOPED_TRACE(debugTools ? "--debug" : "normal launch");
    DebugCorner f;
    f.Start(debugTools);
    ASSERT_NE(f.tf, nullptr);
    engine::SceneObject* panel = f.Obj("DebugPanel");
    ASSERT_NE(panel, nullptr);
    const int before = f.Taps();
    for (int i = 0; i < 10; ++i) f.Tap(30, 30);
    EXPECT_EQ(panel->activeSelf(), debugTools);
    EXPECT_EQ(f.Taps() - before, debugTools ? 0 : 10);  // the field took them
    if (!debugTools) {
      // The handlers still answer a script.
      for (int i = 0; i < 10; ++i) f.tf->TestButton();
      EXPECT_TRUE(panel->activeSelf());
    }
    game::Dictionary::dicStatue = std::vector<int>(15, 2);
    textFunc::myPoint = 4321;
    f.Press("debugResetButton");
    EXPECT_TRUE(f.Obj("debugConfirm")->activeSelf());
    EXPECT_EQ(textFunc::myPoint, 4321);  // nothing erased yet
    f.Press("debugResetNo");
    EXPECT_FALSE(f.Obj("debugConfirm")->activeSelf());
    EXPECT_EQ(game::Dictionary::dicStatue, std::vector<int>(15, 2));
    f.Press("debugResetButton");
    f.Press("debugResetYes");
    EXPECT_FALSE(f.Obj("debugConfirm")->activeSelf());
    EXPECT_EQ(game::Dictionary::dicStatue, std::vector<int>(15, 0));
    EXPECT_EQ(textFunc::myPoint, 0);
  }
}

}  // namespace
