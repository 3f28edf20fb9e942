#include <gtest/gtest.h>

#include <functional>

#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "tests/support/TriviaStage.h"

using game::Dictionary;
using game::textFunc;

namespace {

constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

struct DictionaryTest : TriviaStage {
  engine::SceneObject* Row(int k) { return Obj("dicBox")->children()[k]; }
  std::string RowText(int k, const char* part) {
    for (auto* c : Row(k)->children())
      if (c->name() == part) return c->GetComponent<engine::TextLabel>()->text;
    return Row(k)->children()[2]->children()[0]->GetComponent<engine::TextLabel>()->text;  // the button's label
  }
  engine::SceneObject* RowButton(int k) { return Row(k)->children()[2]; }
  std::string Thumb(int k) { return Row(k)->children()[3]->GetComponent<engine::Image>()->sprite; }
  bool Interactable(int k) { return RowButton(k)->GetComponent<engine::Button>()->interactable; }
  bool Badge() { return Obj("badge")->activeSelf(); }
  engine::Animator* PanelAnim() { return Obj("PANEL")->GetComponent<engine::Animator>(); }
};

TEST_F(DictionaryTest, AFreshDictionaryIsAllLockedWithTheWindowClosed) {
  Start();
  for (int k = 0; k < Dictionary::kEntries; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(RowText(k, "title"), "?????");
    EXPECT_EQ(RowText(k, "info"), "info-" + std::to_string(k));  // summaries show while locked
    EXPECT_EQ(RowText(k, "label"), "?????");
    EXPECT_FALSE(Interactable(k));
    EXPECT_EQ(Thumb(k), "thumb_locked");
  }
  EXPECT_FALSE(Badge());
  EXPECT_FALSE(Obj("dicBox")->activeSelf());
  EXPECT_FALSE(Obj("page")->activeSelf());
  EXPECT_TRUE(Obj("navigator")->activeSelf());
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_EQ(engine::Time().timeScale, 1);
  EXPECT_EQ(PanelAnim()->speed, 0);  // the notification waits, held
  EXPECT_TRUE(services->reports.empty());
}

TEST_F(DictionaryTest, UnlockAnnounceReadAndCloseTwice) {
  Start();
  textFunc::tutorial = 10;
  Check();
  // Unlocked: announced, reported, the badge shows by the next frame.
  EXPECT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(Obj("PANEL")->children()[0]->GetComponent<engine::TextLabel>()->text, "[ name-0 ]");
  EXPECT_EQ(Obj("PANEL")->children()[1]->GetComponent<engine::TextLabel>()->text, "info-0");
  EXPECT_EQ(panel->objImg->sprite, "thumb_0");
  EXPECT_EQ(PanelAnim()->speed, 1);
  int unlockSounds = 0;
  for (auto& [v, voice] : t.backend.audio().voices())
    if (voice.clip == "unlock") unlockSounds += voice.plays;
  EXPECT_EQ(unlockSounds, 1);
  EXPECT_EQ(services->reports, std::vector<std::string>{"achievements_0"});
  EXPECT_EQ(services->percents, std::vector<double>{100.0});
  t.engine.Step();
  EXPECT_TRUE(Badge());

  // The window: the row is "NEW" on yellow, still with the locked picture.
  dic->OpenStore();
  EXPECT_TRUE(dic->DicOpen);
  EXPECT_EQ(engine::Time().timeScale, 0);
  EXPECT_TRUE(Obj("dicBox")->activeSelf());
  EXPECT_FALSE(Obj("navigator")->activeSelf());
  EXPECT_FALSE(Obj("buttonOption")->activeSelf());
  EXPECT_FALSE(Obj("dicButton")->activeSelf());
  EXPECT_EQ(RowText(0, "title"), "name-0");
  EXPECT_EQ(RowText(0, "label"), "NEW");
  EXPECT_EQ(RowButton(0)->GetComponent<engine::Image>()->color, kYellow);
  EXPECT_TRUE(Interactable(0));
  EXPECT_EQ(Thumb(0), "thumb_locked");
  EXPECT_FALSE(Interactable(1));

  // Reading it.
  dic->BuyButtonClicked(0);
  EXPECT_EQ(Dictionary::dicStatue[0], 2);
  EXPECT_TRUE(dic->pageOpned);
  EXPECT_TRUE(Obj("page")->activeSelf());
  EXPECT_EQ(dic->pageTitle->text, "name-0");
  EXPECT_EQ(dic->pageContents->text, "full-0");
  EXPECT_EQ(Obj("dicPageIMG")->GetComponent<engine::Image>()->sprite, "page_0");
  EXPECT_EQ(RowText(0, "label"), "Read");
  EXPECT_EQ(RowButton(0)->GetComponent<engine::Image>()->color, kButtonBlue);
  EXPECT_EQ(Thumb(0), "thumb_0");
  t.engine.Step();
  EXPECT_FALSE(Badge());

  // First back: the page goes, the window and the frozen time stay.
  const double before = engine::Time().time;
  dic->CloseStore();
  EXPECT_FALSE(Obj("page")->activeSelf());
  EXPECT_TRUE(Obj("dicBox")->activeSelf());
  EXPECT_TRUE(dic->DicOpen);
  t.engine.Steps(30);
  EXPECT_EQ(engine::Time().time, before);
  // Second back: closed, time runs.
  dic->CloseStore();
  EXPECT_FALSE(Obj("dicBox")->activeSelf());
  EXPECT_TRUE(Obj("navigator")->activeSelf());
  EXPECT_TRUE(Obj("buttonOption")->activeSelf());
  EXPECT_TRUE(Obj("dicButton")->activeSelf());
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_EQ(engine::Time().timeScale, 1);
  t.engine.Step();
  EXPECT_GT(engine::Time().time, before);

  // A read entry opens again and stays read, at the top of its page.
  Obj("pageScroll")->GetComponent<engine::ScrollView>()->offset = 300;
  dic->OpenStore();
  dic->BuyButtonClicked(0);
  EXPECT_EQ(Dictionary::dicStatue[0], 2);
  EXPECT_TRUE(Obj("page")->activeSelf());
  EXPECT_EQ(Obj("pageScroll")->GetComponent<engine::ScrollView>()->offset, 0);
}

TEST_F(DictionaryTest, TheBackKeyClosesThePageThenTheWindow) {
  Start();
  Dictionary::dicStatue[2] = 2;
  dic->OpenStore();
  dic->BuyButtonClicked(2);
  t.engine.Step();
  auto back = [&] {
    t.engine.Queue({engine::InputEvent::Type::KeyDown, 0, 0, "Escape"});
    t.engine.Step();
  };
  const double frozen = engine::Time().time;
  back();
  EXPECT_FALSE(dic->pageOpned);
  EXPECT_TRUE(dic->DicOpen);
  EXPECT_TRUE(Obj("dicBox")->activeSelf());
  EXPECT_EQ(engine::Time().time, frozen);
  back();
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_FALSE(Obj("dicBox")->activeSelf());
  EXPECT_TRUE(Obj("navigator")->activeSelf());
  t.engine.Step();
  EXPECT_GT(engine::Time().time, frozen);
  back();  // nothing open: nothing happens
  EXPECT_FALSE(dic->DicOpen);
}

TEST_F(DictionaryTest, TwoUnlocksInOneCheckAnnounceTheLastAndItsTapOpensIt) {
  Start();
  textFunc::tutorial = 10;  // entry 0
  textFunc::deadCount = 1;  // entry 7
  Check();
  EXPECT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(Dictionary::dicStatue[7], 1);
  EXPECT_EQ(panel->idx, 7);
  EXPECT_EQ(panel->title->text, "[ name-7 ]");
  EXPECT_EQ(services->reports, (std::vector<std::string>{"achievements_0", "achievements_7"}));
  // Tapping the notification with the window closed opens the window and the entry at once.
  panel->PanelClicked();
  EXPECT_TRUE(dic->DicOpen);
  EXPECT_TRUE(dic->pageOpned);
  EXPECT_EQ(dic->pageTitle->text, "name-7");
  EXPECT_EQ(Dictionary::dicStatue[7], 2);
  EXPECT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(RowText(0, "label"), "NEW");
  t.engine.Step();
  EXPECT_TRUE(Badge());  // entry 0 is still unread
}

TEST_F(DictionaryTest, LockedEntriesDoNotOpenAndTheLastFourNeverUnlock) {
  Start();
  // Every milestone reached at once.
  textFunc::tutorial = 10;
  textFunc::deadCount = 3;
  textFunc::currentScore = 100000000;
  game::store::storeStatue = {0, static_cast<int>(game::store::feverBonusValue.size()) - 1, 0, 60, 5};
  game::swimStore::storeStatue[5] = 3;
  engine::Prefs().SetInt("Ending", 2);
  t.engine.clock.time = 400;
  Check();
  Check();
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(Dictionary::dicStatue[k], 1) << k;
  for (int k = 11; k < Dictionary::kEntries; ++k) {
    EXPECT_EQ(Dictionary::dicStatue[k], 0) << k;
    dic->OpenStore();
    dic->BuyButtonClicked(k);
    EXPECT_EQ(Dictionary::dicStatue[k], 0);
    EXPECT_FALSE(dic->pageOpned);
    EXPECT_FALSE(Interactable(k));
    EXPECT_EQ(RowText(k, "title"), "?????");
  }
  EXPECT_EQ(services->reports.size(), 11u);  // each once, none past 10
  EXPECT_EQ(services->reports.back(), "achievements_10");
  // Out-of-range indexes are ignored.
  dic->BuyButtonClicked(-1);
  dic->BuyButtonClicked(15);
  EXPECT_FALSE(dic->pageOpned);
}

// Each milestone alone, at and just short of its edge.
TEST(DictionaryMilestones, EachEntryUnlocksAtItsMilestone) {
  struct Stage : TriviaStage {
    void TestBody() override {}
  };
  const int lastBonus = static_cast<int>(game::store::feverBonusValue.size()) - 1;
  struct Case {
    int entry;
    const char* what;
    std::function<void(TriviaStage&)> reach;
    bool unlocks;
  };
  const std::vector<Case> cases = {
      {0, "tutorial over", [](TriviaStage&) { textFunc::tutorial = 10; }, true},
      {0, "tutorial at 9", [](TriviaStage&) { textFunc::tutorial = 9; }, false},
      {1, "five minutes of game time", [](TriviaStage& s) { s.t.engine.clock.time = 299.99; }, true},
      {1, "short of five minutes", [](TriviaStage& s) { s.t.engine.clock.time = 299.9; }, false},
      {2, "swim style 5 bought", [](TriviaStage&) { game::swimStore::storeStatue[5] = 2; }, true},
      {2, "swim style 5 offered only", [](TriviaStage&) { game::swimStore::storeStatue[5] = 1; }, false},
      {3, "tail power 15", [](TriviaStage&) { game::store::storeStatue[3] = 15; }, true},
      {3, "tail power 14", [](TriviaStage&) { game::store::storeStatue[3] = 14; }, false},
      {4, "position 300 000 000", [](TriviaStage&) { textFunc::currentScore = 300000000; }, true},
      {4, "position 300 000 001", [](TriviaStage&) { textFunc::currentScore = 300000001; }, false},
      {5, "fever bonus at its last row", [=](TriviaStage&) { game::store::storeStatue[1] = lastBonus; }, true},
      {5, "fever bonus one short", [=](TriviaStage&) { game::store::storeStatue[1] = lastBonus - 1; }, false},
      {5, "fever bonus past the table", [=](TriviaStage&) { game::store::storeStatue[1] = lastBonus + 1; }, false},
      {6, "tail power 50", [](TriviaStage&) { game::store::storeStatue[3] = 50; }, true},
      {7, "one death", [](TriviaStage&) { textFunc::deadCount = 1; }, true},
      {8, "position 200 000 000", [](TriviaStage&) { textFunc::currentScore = 200000000; }, true},
      {9, "the ending seen", [](TriviaStage&) { engine::Prefs().SetInt("Ending", 2); }, true},
      {9, "the ending on its way", [](TriviaStage&) { engine::Prefs().SetInt("Ending", 1); }, false},
      {10, "health 3", [](TriviaStage&) { game::store::storeStatue[4] = 3; }, true},
      {10, "health 2", [](TriviaStage&) { game::store::storeStatue[4] = 2; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    s.Start();
    textFunc::currentScore = 395000000;
    c.reach(s);
    s.Check();
    std::vector<int> want(Dictionary::kEntries, 0);
    // Entries on the way to a milestone come with it (tail power 50 is also 15 or more, a
    // position of 200 million is also 300 million or less).
    if (c.unlocks) want[c.entry] = 1;
    if (c.entry == 6) want[3] = 1;
    if (c.entry == 8) want[4] = 1;
    EXPECT_EQ(Dictionary::dicStatue, want);
  }
}

TEST_F(DictionaryTest, UnlocksRunWhilePaused) {
  Start();
  tf->gamePaused = true;
  textFunc::tutorial = 10;
  Check();
  EXPECT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(panel->idx, 0);
}

TEST_F(DictionaryTest, NotificationSlidesInAndHoldsItselfAfterwards) {
  Start();
  const engine::Rect rest = Obj("PANEL")->rect;
  EXPECT_LT(rest.y + rest.h, 0);  // out of sight while held
  textFunc::tutorial = 10;
  Check();
  t.engine.Steps(60);
  EXPECT_GT(Obj("PANEL")->rect.y, 0);  // in view
  t.engine.Steps(5 * 60);
  EXPECT_EQ(PanelAnim()->speed, 0);  // the clip held it at its end
  EXPECT_LT(Obj("PANEL")->rect.y + Obj("PANEL")->rect.h, 0);
  // The next unlock plays it again.
  textFunc::deadCount = 1;
  Check();
  EXPECT_EQ(PanelAnim()->speed, 1);
  t.engine.Steps(60);
  EXPECT_GT(Obj("PANEL")->rect.y, 0);
}

TEST_F(DictionaryTest, AchievementsSignInAndLoadedEntriesAreReportedAgain) {
  Start();
  EXPECT_EQ(services->signIns, 1);
  EXPECT_EQ(services->subscribed, 1);
  EXPECT_EQ(game::AchievementsManager::Instance, t.scene().FindComponent<game::AchievementsManager>());
  engine::Prefs().SetString("dicStatue", "1,0,2,0,0,0,0,1,0,0,0,2,0,0,0");
  tf->LoadData();
  EXPECT_EQ(services->reports, (std::vector<std::string>{"achievements_0", "achievements_2", "achievements_7"}));
  t.engine.LoadScene("empty");
  t.engine.Step();
  EXPECT_EQ(game::AchievementsManager::Instance, nullptr);
  EXPECT_EQ(services->subscribed, 0);
}

TEST_F(DictionaryTest, SignInStatusAndReportOutcomesAreLogged) {
  Start();
  ASSERT_TRUE(services->handler);
  using S = engine::GameServices::AuthStatus;
  const std::string player = "Local Player";
  const engine::GameServices::Error denied{"denied"};
  struct Case {
    S status;
    const std::string* player;
    const engine::GameServices::Error* error;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {S::Authenticating, nullptr, nullptr, {"Received auth status change event", "Auth status: Authenticating"}},
      {S::Authenticated, &player, nullptr,
       {"Received auth status change event", "Auth status: Authenticated", "Local player: Local Player"}},
      {S::Authenticated, nullptr, nullptr,
       {"Received auth status change event", "Auth status: Authenticated", "Local player: "}},
      {S::NotAvailable, nullptr, &denied, {"Failed login with error : denied"}},
  };
  for (const Case& c : cases) {
    t.engine.log.TakeNew();
    services->handler(c.status, c.player, c.error);
    std::vector<std::string> lines;
    for (const auto& l : t.engine.log.TakeNew()) lines.push_back(l.text);
    EXPECT_EQ(lines, c.lines);
  }
  t.engine.log.TakeNew();
  game::AchievementsManager::Instance->ReportAchievement(3);
  services->reportsSucceed = false;
  game::AchievementsManager::Instance->ReportAchievement(4);
  std::vector<std::string> lines;
  for (const auto& l : t.engine.log.TakeNew()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Request to submit progress finished successfully.",
                                             "Request to submit progress failed with error. Error: quota"}));
  EXPECT_EQ(services->reports, (std::vector<std::string>{"achievements_3", "achievements_4"}));
}

TEST_F(DictionaryTest, TheDebugCommandReportsTheNextAchievementEachTime) {
  Start();
  tf->TestButton5();
  tf->TestButton5();
  EXPECT_EQ(services->reports, (std::vector<std::string>{"achievements_0", "achievements_1"}));
  EXPECT_EQ(tf->achIdx, 2);
}

TEST_F(DictionaryTest, NoSignInWithoutTheService) {
  services->available = false;
  Start();
  EXPECT_EQ(services->signIns, 0);
}

}  // namespace
