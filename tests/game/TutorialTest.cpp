#include <gtest/gtest.h>

#include <functional>

#include "game/actors/balloon.h"
#include "game/intro/TranstitionScript.h"
#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/support/TriviaStage.h"

using game::balloon;
using game::textFunc;

namespace {

constexpr engine::Color kYellow = textFunc::highlightYellow;

struct TutorialTest : TriviaStage {
  void TestBody() override {}
  int Viruses() {
    int n = 0;
    for (auto& o : t.scene().objects())
      if (o->name() == "Virus(Clone)" && !o->destroyed()) ++n;
    return n;
  }
};

// Every tutorial step: what it waits for, and what it does once that holds.
TEST(Tutorial, EachStepWaitsForItsConditionThenGivesItsMessage) {
  struct Case {
    int step;
    const char* message;
    std::function<void(TutorialTest&)> notYet;  // the wait still holds
    std::function<void(TutorialTest&)> reach;   // the wait is over
    std::function<void(TutorialTest&)> then;    // further effects to check
  };
  const auto none = [](TutorialTest&) {};
  const std::vector<Case> cases = {
      {2, "tutorial-10",
       [](TutorialTest&) { textFunc::myPoint = 1000000; },
       [](TutorialTest&) { textFunc::myPoint = 0; },
       [](TutorialTest& s) {
         // Back to the colour taken when they lit up (step 1 took it from the store button).
         EXPECT_EQ(s.ColorOf("storeOpenButton"), s.tf->defaultColor);
         EXPECT_EQ(s.ColorOf("upgradeButton"), s.tf->defaultColor);
         EXPECT_FALSE(s.tf->feverCheck);
       }},
      {2, "tutorial-10",
       [](TutorialTest&) { textFunc::myPoint = 1000000; },
       [](TutorialTest&) { game::store::storeStatue[3] = 5; },  // five levels: on, however rich
       none},
      {3, "tutorial-11",
       [](TutorialTest& s) { s.tf->feverCheck = false; },
       [](TutorialTest& s) {
         s.tf->feverCheck = true;
         textFunc::myPoint = 99999;
       },
       [](TutorialTest& s) {
         EXPECT_EQ(textFunc::myPoint, 540);  // set, not added
         EXPECT_EQ(s.tf->defaultColor, TriviaStage::kDefaultBtn);
         EXPECT_EQ(s.ColorOf("swimStoreOpenButton"), kYellow);
         EXPECT_EQ(s.ColorOf("upgradeButton1"), kYellow);
         EXPECT_TRUE(s.tf->feverCheck);
       }},
      {4, "tutorial-12",
       [](TutorialTest& s) {
         game::swimStore::storeStatue[0] = 1;
         s.tf->feverCheck = true;
       },
       [](TutorialTest&) { game::swimStore::storeStatue[0] = 2; },
       [](TutorialTest& s) {
         EXPECT_EQ(s.ColorOf("swimStoreOpenButton"), TriviaStage::kDefaultBtn);
         EXPECT_EQ(s.ColorOf("upgradeButton1"), TriviaStage::kDefaultBtn);
         EXPECT_FALSE(s.tf->feverCheck);
       }},
      {5, "tutorial-13",
       [](TutorialTest& s) { s.tf->feverCheck = false; },
       [](TutorialTest& s) { s.tf->feverCheck = true; },
       [](TutorialTest& s) {
         EXPECT_EQ(s.Viruses(), 2);
         EXPECT_FALSE(s.tf->feverCheck);
       }},
      {6, "tutorial-14",
       [](TutorialTest& s) {
         textFunc::virusKill = 1;
         s.tf->feverCheck = true;
       },
       [](TutorialTest&) { textFunc::virusKill = 2; },
       [](TutorialTest& s) { EXPECT_FALSE(s.tf->feverCheck); }},
      {7, "tutorial-15",
       [](TutorialTest& s) { s.tf->feverCheck = false; },
       [](TutorialTest& s) { s.tf->feverCheck = true; },
       [](TutorialTest& s) {
         EXPECT_EQ(s.ColorOf("upgradeButton2"), kYellow);
         EXPECT_EQ(s.ColorOf("storeOpenButton"), kYellow);
         EXPECT_TRUE(s.tf->feverCheck);
       }},
      {8, "tutorial-16",
       [](TutorialTest& s) { s.tf->feverCheck = true; },  // a fever, but no health yet
       [](TutorialTest&) { game::store::storeStatue[4] = 1; },
       [](TutorialTest& s) {
         EXPECT_EQ(s.ColorOf("upgradeButton2"), TriviaStage::kDefaultBtn);
         EXPECT_EQ(s.ColorOf("storeOpenButton"), TriviaStage::kDefaultBtn);
         EXPECT_FALSE(s.tf->feverCheck);
       }},
      {8, "tutorial-16",
       [](TutorialTest& s) {
         game::store::storeStatue[4] = 1;  // health, but no fever since
         s.tf->feverCheck = false;
       },
       [](TutorialTest& s) { s.tf->feverCheck = true; },
       none},
      {9, "tutorial-17",
       [](TutorialTest& s) { s.tf->feverCheck = false; },
       [](TutorialTest& s) { s.tf->feverCheck = true; },
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    TutorialTest s;
    s.Start();
    textFunc::tutorial = c.step;
    c.notYet(s);
    balloon::msg = "";
    balloon::showMsg = false;
    s.Check();
    s.Check();
    EXPECT_EQ(textFunc::tutorial, c.step);
    EXPECT_EQ(balloon::msg, "");
    c.reach(s);
    s.Check();
    EXPECT_EQ(textFunc::tutorial, c.step + 1);
    EXPECT_EQ(balloon::msg, c.message);
    EXPECT_TRUE(balloon::showMsg);
    c.then(s);
  }
}

TEST(Tutorial, StepEightFollowsStepSevenWithoutAnotherFever) {
  TutorialTest s;
  s.Start();
  textFunc::tutorial = 7;
  game::store::storeStatue[4] = 1;
  s.tf->feverCheck = true;
  s.Check();
  EXPECT_EQ(textFunc::tutorial, 8);
  s.Check();
  EXPECT_EQ(textFunc::tutorial, 9);
  EXPECT_EQ(balloon::msg, "tutorial-16");
  // One step per check: step 9 needs a fever that ends after step 8.
  s.Check();
  EXPECT_EQ(textFunc::tutorial, 9);
}

TEST(Tutorial, TheFinishedTutorialStaysAtTen) {
  TutorialTest s;
  s.Start();
  textFunc::tutorial = 10;
  s.tf->feverCheck = true;
  balloon::msg = "";
  s.Check();
  s.Check();
  EXPECT_EQ(textFunc::tutorial, 10);
  EXPECT_EQ(balloon::msg, "");
}

TEST(PeriodicCheck, WhilePausedNothingButUnlocks) {
  TutorialTest s;
  s.Start();
  textFunc::myPoint = 1234;
  s.Check();
  ASSERT_EQ(engine::Prefs().GetInt("myPoint"), 1234);
  s.tf->gamePaused = true;
  textFunc::myPoint = 777;
  textFunc::tutorial = 9;
  s.tf->feverCheck = true;
  textFunc::virusCount = 30;
  textFunc::currentScore = 15000;
  game::store::storeStatue[4] = 3;  // entry 10
  for (int i = 0; i < 5; ++i) s.Check();
  EXPECT_EQ(engine::Prefs().GetInt("myPoint"), 1234);  // not saved
  EXPECT_EQ(textFunc::tutorial, 9);                   // no step
  EXPECT_EQ(textFunc::virusCount, 30);                // no release
  EXPECT_EQ(s.Viruses(), 0);
  EXPECT_FALSE(game::TranstitionScript::sceneChange);  // no move
  EXPECT_EQ(game::Dictionary::dicStatue[10], 1);      // but the unlock
}

TEST(PeriodicCheck, WhileDeadNoSaveButStepsAndVirusesGoOn) {
  TutorialTest s;
  s.Start();
  textFunc::myPoint = 1234;
  s.Check();
  textFunc::dead = true;
  textFunc::myPoint = 777;
  textFunc::tutorial = 5;
  s.tf->feverCheck = true;
  s.Check();
  EXPECT_EQ(engine::Prefs().GetInt("myPoint"), 1234);
  EXPECT_EQ(textFunc::tutorial, 6);
  EXPECT_EQ(s.Viruses(), 2);
  // From step 6 on, the queue comes out in batches.
  textFunc::virusCount = 30;
  for (int i = 0; i < 5; ++i) s.Check();
  EXPECT_LT(textFunc::virusCount, 30);
  EXPECT_EQ(s.Viruses(), 2 + 30 - textFunc::virusCount);
}

TEST(PeriodicCheck, VirusesWaitWhileTheDictionaryIsOpenDuringAFeverAndBeforeStepSix) {
  const std::vector<std::pair<const char*, std::function<void(TutorialTest&)>>> blocks = {
      {"dictionary open", [](TutorialTest& s) { s.dic->OpenStore(); }},
      {"fever", [](TutorialTest& s) {
         textFunc::onFever = true;
         s.tf->onFeverTime = 1e9f;
       }},
      {"ad up", [](TutorialTest& s) { s.tf->OnAds = true; }},
      {"tutorial at 5", [](TutorialTest&) { textFunc::tutorial = 5; }},
  };
  for (const auto& [what, block] : blocks) {
    SCOPED_TRACE(what);
    TutorialTest s;
    s.Start();
    textFunc::tutorial = 10;
    textFunc::virusCount = 30;
    block(s);
    for (int i = 0; i < 5; ++i) s.Check();
    EXPECT_EQ(textFunc::virusCount, 30);
    EXPECT_EQ(s.Viruses(), 0);
  }
}

// With the odds of the first level (one batch in about 60 checks, batches of 0 or 1 virus).
TEST(PeriodicCheck, VirusBatchesAtTheFirstLevel) {
  TutorialTest s;
  s.Start();
  textFunc::tutorial = 10;
  s.tf->virusPer = 60;
  s.tf->virusAddCount = 1;
  const int checks = 60000;
  int added = 0, released = 0;
  for (int i = 0; i < checks; ++i) {
    const int before = textFunc::virusCount;
    const int copiesBefore = s.Viruses();
    // What joined the queue in this check: its growth plus what came out.
    s.Check();
    const int out = s.Viruses() - copiesBefore;
    const int in = textFunc::virusCount - before + out;
    ASSERT_GE(in, 0);
    ASSERT_LE(in, 1) << "a batch of more than one virus";
    added += in;
    released += out;
    ASSERT_LE(textFunc::virusCount, 6);
  }
  // Batches come at about 1 in 60.01 checks and hold one virus with odds 0.5 / 0.8.
  const double expected = checks / 60.01 * 0.625;
  EXPECT_NEAR(added, expected, expected * 0.15);
  EXPECT_EQ(released, added - textFunc::virusCount);
}

TEST(PeriodicCheck, ThePositionTwentyThousandMovesToTheFinalStage) {
  for (int position : {20001, 20000, 19000}) {
    SCOPED_TRACE(position);
    TutorialTest s;
    s.Start();
    auto* tmpl = s.t.scene().Create("enemy");
    tmpl->tag = "enemy";
    tmpl->isTemplate = true;
    for (int i = 0; i < 3; ++i) s.t.scene().Create("enemy(Clone)")->tag = "enemy";
    textFunc::currentScore = position;
    textFunc::currentEnemyCount = 3;
    s.Check();
    const bool moves = position <= 20000;
    EXPECT_EQ(game::TranstitionScript::sceneChange, moves);
    EXPECT_EQ(s.tf->loaded, !moves);
    EXPECT_EQ(engine::Prefs().GetInt("currentScore"), position);  // saved before the move
    s.t.engine.Step();
    EXPECT_EQ(static_cast<int>(s.t.scene().FindAllWithTag("enemy").size()), moves ? 1 : 4);
    if (moves) {
      EXPECT_EQ(textFunc::currentEnemyCount, 0);
      // Later checks save nothing more.
      textFunc::myPoint = 4321;
      s.Check();
      EXPECT_NE(engine::Prefs().GetInt("myPoint"), 4321);
    }
  }
}

// Step 3 in the shipped scene: the swim store opened while it lasts shows the first style's
// buy button in the tutorial's colour (and keeps it through the store's refreshes); no other
// button there wears that colour (the video offer has its own); once the level is bought the
// button is plain again.
TEST(Tutorial, StepThreeLightsTheFirstSwimStylesBuyButton) {
  struct MainScene : GameFixture {
    void TestBody() override {}
  } f;
  f.LoadMain();
  f.t.engine.Step();
  auto* tf = f.t.scene().FindComponent<textFunc>();
  ASSERT_NE(tf, nullptr);
  textFunc::feverGoal = 1 << 30;
  textFunc::tutorial = 3;
  tf->feverCheck = true;
  textFunc::targetT = static_cast<int>(engine::Time().frameCount + 1);
  f.t.engine.Step();
  ASSERT_EQ(textFunc::tutorial, 4);
  auto face = [&](const std::string& name) {
    return f.t.scene().Find(name, true)->GetComponent<engine::Image>()->color;
  };
  ASSERT_TRUE(f.t.scene().Find("swimStoreOpenButton", true)->GetComponent<engine::Button>()->Click());
  for (int frames : {0, 31}) {
    SCOPED_TRACE(frames);
    f.t.engine.Steps(frames);
    EXPECT_EQ(face("swimButton0"), kYellow);
    EXPECT_EQ(face("swimButton1"), game::swimStore::videoOfferColor);
    EXPECT_NE(game::swimStore::videoOfferColor, kYellow);
    for (int i = 1; i < game::swimStore::kStyles; ++i) EXPECT_NE(face("swimButton" + std::to_string(i)), kYellow) << i;
  }
  ASSERT_TRUE(f.t.scene().Find("swimButton0", true)->GetComponent<engine::Button>()->Click());
  EXPECT_EQ(game::swimStore::storeStatue[0], 2);
  EXPECT_NE(face("swimButton0"), kYellow);
  textFunc::targetT = static_cast<int>(engine::Time().frameCount + 1);
  f.t.engine.Step();
  EXPECT_EQ(textFunc::tutorial, 5);
  f.t.engine.Steps(31);
  EXPECT_NE(face("swimButton0"), kYellow);
}

}  // namespace
