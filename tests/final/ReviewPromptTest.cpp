#include <gtest/gtest.h>

#include "game/services/AskForReview.h"
#include "platform/engine/Engine.h"
#include "tests/support/GameFixture.h"

namespace {

struct ReviewPrompt : GameFixture {
  game::AskForReview* prompt = nullptr;
  engine::SceneObject *root = nullptr, *board1 = nullptr, *board2 = nullptr;
  ReviewPrompt() {
    root = t.scene().Create("AskForReview");
    board1 = t.scene().Create("board1", root);
    board2 = t.scene().Create("board2", root);
    prompt = root->AddComponent<game::AskForReview>();
    prompt->board1 = board1;
    prompt->board2 = board2;
    root->SetActive(false);
  }
  std::string State() const {
    if (!root->activeSelf()) return "hidden";
    if (board1->activeSelf() && !board2->activeSelf()) return "question";
    if (!board1->activeSelf() && board2->activeSelf()) return "review";
    return "mixed";
  }
};

TEST_F(ReviewPrompt, PagesFollowTheButtons) {
  struct Step {
    char action;  // s: Show, y: YesBtnClicked, h: Hide
    const char* state;
  } steps[] = {{'s', "question"}, {'y', "review"}, {'h', "hidden"}, {'s', "question"},
               {'h', "hidden"},   {'s', "question"}, {'y', "review"}, {'s', "question"}};
  int i = 0;
  for (const Step& s : steps) {
    if (s.action == 's') prompt->Show();
    if (s.action == 'y') prompt->YesBtnClicked();
    if (s.action == 'h') prompt->Hide();
    EXPECT_EQ(State(), s.state) << "step " << i++;
  }
}

TEST_F(ReviewPrompt, TheReviewButtonOpensThisGamesStorePageAndCloses) {
  prompt->Show();
  prompt->YesBtnClicked();
  prompt->ReviewBtnClicked();
  EXPECT_EQ(game::AskForReview::StorePageURL(), std::string("market://details?id=") + EGGRACE_APP_ID);
  // The desktop has no app store: the game's web page opens, and the log names it.
  ASSERT_EQ(t.backend.openedUrls().size(), 1u);
  EXPECT_EQ(t.backend.openedUrls()[0], EGGRACE_WEB_PAGE);
  bool logged = false;
  for (auto& line : t.engine.log.Lines()) logged = logged || line.text == std::string("store: opening ") + EGGRACE_WEB_PAGE;
  EXPECT_TRUE(logged);
  EXPECT_EQ(State(), "hidden");
}

// After the ending the new race opens with the prompt over it: the scene's cover lifts (it
// plays on real time) although the race stands still under the prompt.
TEST_F(GameFixture, TheCoverLiftsOverTheReviewPromptAfterTheEnding) {
  t.engine.prefs().SetString("endingJustFinished", "true");
  LoadMain();
  t.engine.Steps(2);
  auto* p = t.scene().FindComponent<game::AskForReview>(true);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->object().activeSelf());
  engine::SceneObject* cover = t.scene().Find("cover", true);
  ASSERT_NE(cover, nullptr);
  const double shown = engine::Time().time;
  t.engine.Steps(180);
  EXPECT_EQ(engine::Time().time, shown);
  EXPECT_FALSE(cover->ActiveInHierarchy());
}

// In the shipped scene the race stands still under the prompt, and goes on once it closes.
TEST_F(GameFixture, TheRaceStandsStillUnderTheReviewPrompt) {
  LoadMain();
  t.engine.Steps(2);
  auto* p = t.scene().FindComponent<game::AskForReview>(true);
  ASSERT_NE(p, nullptr);
  p->Show();
  t.engine.Step();
  const double shown = engine::Time().time;
  t.engine.Steps(30);
  EXPECT_EQ(engine::Time().time, shown);
  p->YesBtnClicked();
  p->ReviewBtnClicked();
  EXPECT_FALSE(p->object().activeSelf());
  t.engine.Steps(30);
  EXPECT_GT(engine::Time().time, shown);
}

}  // namespace
