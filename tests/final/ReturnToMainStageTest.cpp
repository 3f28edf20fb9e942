#include <gtest/gtest.h>

#include "game/actors/balloon.h"
#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using game::textFunc;

namespace {

// The store as the final stage leaves it.
struct AfterTheEnding : GameFixture {
  const std::string collection = "2,2,0,1,0,0,0,2,0,0,0,0,0,0,0";
  AfterTheEnding() {
    t.engine.locale.SetEntry("en", "UI", "STRING_018", "welcome-back");
    auto& p = t.engine.prefs();
    p.SetString("dicStatue", collection);
    p.SetString("language", "en");
    p.SetInt("Ending", 1);
    p.SetInt("Scene", 2);
    p.SetString("endingJustFinished", "true");
    p.Save();
    // What the finished race left in memory.
    textFunc::currentScore = 20000;
    textFunc::myPoint = 5000;
    game::store::storeStatue = {3, 2, 1, 4, 5};
  }
  bool PromptShown() {
    auto* o = t.scene().Find("AskForReview", true);
    return o && o->ActiveInHierarchy() && t.scene().Find("board1", true)->ActiveInHierarchy();
  }
};

TEST_F(AfterTheEnding, TheMainStageStartsANewRaceKeepsTheCollectionAndAsksForAReviewOnce) {
  LoadMain();
  t.engine.Step();
  auto& p = t.engine.prefs();
  EXPECT_GE(textFunc::currentScore, 390000000);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(game::store::storeStatue, (std::vector<int>{0, 0, 0, 0, 0}));
  // The collection stays; finishing the game unlocks entry 9 on the first check.
  const std::string withEntry9 = "2,2,0,1,0,0,0,2,0,1,0,0,0,0,0";
  EXPECT_EQ(textFunc::SetString(game::Dictionary::dicStatue), withEntry9);
  EXPECT_EQ(p.GetString("language"), "en");
  EXPECT_EQ(p.GetInt("Ending"), 2);
  EXPECT_EQ(p.GetString("endingJustFinished"), "false");
  EXPECT_EQ(game::balloon::msg, "welcome-back");
  EXPECT_TRUE(PromptShown());
  // The flag reached the store at once: a kill now does not ask again.
  EXPECT_EQ(std::get<std::string>(t.data->at("endingJustFinished")), "false");

  // The next start of the main stage neither resets nor asks again.
  t.engine.Steps(40);  // a save or two
  EXPECT_EQ(p.GetString("dicStatue"), withEntry9);
  const int score = textFunc::currentScore;
  LoadMain();
  t.engine.Step();
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(p.GetInt("Ending"), 2);
  EXPECT_NE(game::balloon::msg, "welcome-back");
  EXPECT_LE(std::abs(textFunc::currentScore - score), 40);  // the race goes on
}

TEST_F(GameFixture, TheAchievementsButtonOpensTheViewOfTheElevenAchievements) {
  t.engine.locale.SetEntry("en", "UI", "dicName_3", "name-3");
  t.engine.locale.SetEntry("en", "UI", "AchievementDone", "done");
  t.engine.locale.SetEntry("en", "UI", "AchievementNotDone", "not-yet");
  LoadMain();
  t.engine.Step();
  engine::Games().ReportProgress("achievements_3", 100, nullptr);
  engine::Games().ReportProgress("achievements_10", 100, nullptr);
  auto* box = t.scene().Find("box", true);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->activeSelf());
  auto* button = t.scene().Find("achievementsButton", true);
  ASSERT_NE(button, nullptr);
  const engine::Rect r = button->AbsoluteRect();
  t.engine.TapCanvas(r.x + r.w / 2, r.y + r.h / 2);
  t.engine.Step();
  ASSERT_TRUE(box->activeSelf());
  auto row = [&](int k, const char* child) {
    for (auto* c : t.scene().Find(("row" + std::to_string(k)).c_str(), true)->children())
      if (c->name() == child) return c;
    return static_cast<engine::SceneObject*>(nullptr);
  };
  for (int k = 0; k <= 10; ++k) {
    const bool done = k == 3 || k == 10;
    EXPECT_EQ(row(k, "state")->GetComponent<engine::TextLabel>()->text, done ? "done" : "not-yet") << k;
    EXPECT_EQ(row(k, "picture")->GetComponent<engine::Image>()->sprite,
              done ? "dic_thumb_" + std::to_string(k) : "dic_thumb_locked");
  }
  EXPECT_EQ(row(3, "name")->GetComponent<engine::TextLabel>()->text, "name-3");
  // The back key closes it, and the service hears that the view closed.
  t.engine.log.TakeNew();
  engine::InputEvent back;
  back.type = engine::InputEvent::Type::KeyDown;
  back.key = "Escape";
  t.engine.Queue(back);
  t.engine.Steps(2);
  EXPECT_FALSE(box->activeSelf());
  bool closed = false;
  for (auto& line : t.engine.log.TakeNew()) closed = closed || line.text == "Achievements view closed";
  EXPECT_TRUE(closed);
}

}  // namespace
