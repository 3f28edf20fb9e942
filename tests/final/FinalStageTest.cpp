#include <gtest/gtest.h>

#include <string>

#include "game/actors/balloon.h"
#include "platform/ui/Canvas.h"
#include "game/actors/enemy_2.h"
#include "game/actors/maincha_s3.h"
#include "game/final/textfunc_s3.h"
#include "game/intro/TranstitionScript.h"
#include "game/stage/textFunc.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/DescribedKeys.h"
#include "tests/support/GameFixture.h"

using game::textfunc_s3;

namespace {

constexpr float kDt = 1.0f / 60;

// A final stage wired by hand: labels, the cell, the egg with five sprites, the credits, the
// black screen, the music and the competitor template.
struct FinalStage : GameFixture {
  textfunc_s3* ctl = nullptr;
  engine::SceneObject *egg = nullptr, *credits = nullptr, *creditBG = nullptr, *black = nullptr, *cell = nullptr,
                      *tmpl = nullptr;
  engine::Animator* cellAnim = nullptr;
  engine::SoundPlayer* bgm = nullptr;

  engine::TextLabel* Label(engine::Scene& s, const char* name) {
    return s.Create(name)->AddComponent<engine::TextLabel>();
  }
  void Build(float eggX = 6.5f) {
    engine::Scene& s = t.scene();
    auto* cam = s.Create("Main Camera")->AddComponent<engine::Camera>();
    cell = s.Create("MainCharacter");
    cellAnim = cell->AddComponent<engine::Animator>();
    cell->AddComponent<game::maincha_s3>()->cha_animation = cellAnim;
    tmpl = s.Create("enemy");
    tmpl->tag = "enemy";
    tmpl->AddComponent<engine::SpriteDisplay>();
    tmpl->AddComponent<game::enemy_2>();
    egg = s.Create("egg");
    egg->localPosition = {eggX, 0, 0};
    egg->AddComponent<engine::SpriteDisplay>()->sprite = "egg_0";
    creditBG = s.Create("creditBG");
    credits = s.Create("creditText");
    black = s.Create("blackCanvas");
    black->AddComponent<engine::Image>()->color = {0, 0, 0, 1};
    bgm = s.Create("bgm")->AddComponent<engine::SoundPlayer>();
    auto* o = s.Create("GameController");
    ctl = o->AddComponent<textfunc_s3>();
    ctl->score_text = Label(s, "score_text");
    ctl->speed_text = Label(s, "speed_text");
    ctl->overpass_text = Label(s, "overpass_text");
    ctl->playTimeText = Label(s, "playTimeText");
    ctl->totalClickText = Label(s, "totalClickText");
    ctl->killText = Label(s, "killText");
    ctl->rebornText = Label(s, "rebornText");
    ctl->mainCha = cell;
    ctl->maincharacter = cell->GetComponent<game::maincha_s3>();
    ctl->myCam = cam;
    ctl->enemy = tmpl;
    ctl->egg = egg;
    ctl->eggImg = {"egg_0", "egg_1", "egg_2", "egg_3", "egg_4"};
    ctl->creditBG = creditBG;
    ctl->creditText = credits;
    ctl->blackCanvas = black;
    ctl->bgm = bgm;
  }
  // Runs frames until the stage reaches `stage` (or a generous limit).
  void RunTo(int stage, int limit = 20000) {
    for (int i = 0; i < limit && textfunc_s3::endingStage < stage; ++i) t.engine.Step();
    ASSERT_GE(textfunc_s3::endingStage, stage);
  }
  int Plays(const std::string& clip) {
    int n = 0;
    for (auto& [v, voice] : t.backend.audio().voices())
      if (voice.clip == clip) n += voice.plays;
    return n;
  }
  std::string EggSprite() { return egg->GetComponent<engine::SpriteDisplay>()->sprite; }
  size_t Copies() {
    size_t n = 0;
    for (auto& o : t.scene().objects())
      if (o->name() == "enemy(Clone)" && !o->destroyed()) ++n;
    return n;
  }
};

TEST(FinalStageText, PlayTime) {
  TestEngine t;  // the English units come from the table
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {{0, "0h 0m 0s"}, {59, "0h 0m 59s"}, {3600, "1h 0m 0s"}, {7384, "2h 3m 4s"}, {90061, "25h 1m 1s"}};
  for (auto& c : cases) EXPECT_EQ(textfunc_s3::PlayTimeText(c.seconds), c.text) << c.seconds;
}

TEST_F(FinalStage, FirstFrameFillsTheStatisticsAndHidesTheEnding) {
  auto& p = t.engine.prefs();
  p.SetInt("playTime", 7384);
  p.SetInt("totalClick", 1234);
  p.SetInt("virusKill", 56);
  p.SetInt("deadCount", 7);
  Build();
  t.engine.Step();
  EXPECT_EQ(ctl->playTimeText->text, "2h 3m 4s");
  EXPECT_EQ(ctl->totalClickText->text, "1,234");  // grouped as English writes numbers
  EXPECT_EQ(ctl->killText->text, "56");
  EXPECT_EQ(ctl->rebornText->text, "7");
  EXPECT_FALSE(egg->activeSelf());
  EXPECT_FALSE(creditBG->activeSelf());
  EXPECT_EQ(black->GetComponent<engine::Image>()->color, (engine::Color{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(bgm->volume, 0.6f);
  EXPECT_FLOAT_EQ(cellAnim->speed, 0.4f);
  EXPECT_TRUE(game::balloon::showMsg);
  EXPECT_FLOAT_EQ(game::balloon::timer, 61);  // frame 1 + 60
}

TEST_F(FinalStage, AMissingStatisticReadsAsZero) {
  Build();
  t.engine.Step();
  EXPECT_EQ(ctl->playTimeText->text, "0h 0m 0s");
  EXPECT_EQ(ctl->totalClickText->text, "0");
}

TEST_F(FinalStage, FirstStepStartsTheSprintJustUnderTenThousand) {
  Build();
  t.engine.Step();
  const float L = 1 + 0.47f * kDt;
  EXPECT_FLOAT_EQ(textfunc_s3::currentSwimLevel, L);
  const int pos = engine::RoundToInt(engine::Map(L, 1, 12, 10000, 200));
  EXPECT_EQ(textfunc_s3::currentScore, pos);
  EXPECT_LT(pos, 10000);
  EXPECT_GT(pos, 9990);
  // The first rate measures from the sprint's start, 10 000: gaining a few places, not a
  // loss of twice the position.
  EXPECT_EQ(ctl->overpass_text->text, "\xE2\x96\xB2 " + std::to_string(2 * (10000 - pos)));
  EXPECT_EQ(ctl->overpass_text->color, (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(ctl->score_text->text, engine::GroupedText(pos) + " ahead");
  // The view and the crowd follow the level at once.
  EXPECT_EQ(textfunc_s3::targetEnemyCount, engine::RoundToInt(engine::Map(L, 0, 12, 300, 700)));
  EXPECT_FLOAT_EQ(cell->position().x, engine::Map(L, 0, 12, -1.44f, -6.0f));
  EXPECT_FLOAT_EQ(ctl->myCam->orthographicSize, engine::Map(L, 0, 12, 6, 20));
  t.engine.Step();  // the copies made in the first frame join the scene
  EXPECT_EQ(Copies(), static_cast<size_t>(textfunc_s3::targetEnemyCount));
}

TEST_F(FinalStage, SlowDownPositions) {
  struct Case {
    float level;
    int position;
  } cases[] = {{3.49f, 1}, {3.5f, 1}, {7.75f, 100}, {12, 200}};
  Build();
  t.engine.Step();
  for (auto& c : cases) {
    textfunc_s3::endingStage = 1;
    textfunc_s3::currentSwimLevel = c.level;
    t.engine.Step();
    EXPECT_EQ(textfunc_s3::currentScore, c.position) << c.level;
    EXPECT_FLOAT_EQ(textfunc_s3::currentSwimLevel, c.level - 0.5f * kDt);
  }
}

TEST_F(FinalStage, TheSprintEndsOnTheFrameTheLevelReachesTwelve) {
  Build();
  t.engine.Step();
  textfunc_s3::currentSwimLevel = 12 - 0.47f * kDt;
  t.engine.Step();
  EXPECT_EQ(textfunc_s3::endingStage, 1);
  EXPECT_EQ(textfunc_s3::currentScore, 200);
}

TEST_F(FinalStage, TapsMoveOnlyTheSpeedLabelAndTheFeverPoints) {
  Build();
  t.engine.Step();
  EXPECT_EQ(ctl->speed_text->text, "0\xCE\xBCm/sec");  // the start-up tap
  for (int i = 0; i < 200; ++i) {
    const int score = textfunc_s3::currentScore;
    const float level = textfunc_s3::currentSwimLevel;
    const int fever = textfunc_s3::feverPoint;
    ctl->ButtonClicked();
    EXPECT_EQ(textfunc_s3::currentScore, score);
    EXPECT_EQ(textfunc_s3::currentSwimLevel, level);
    EXPECT_EQ(textfunc_s3::feverPoint, fever + 1);
    EXPECT_LE(textfunc_s3::mySpeed, 1.0f);
    if (i % 10 == 0) t.engine.Step();
  }
  EXPECT_EQ(ctl->speed_text->text.substr(ctl->speed_text->text.size() - 7), "\xCE\xBCm/sec");
  EXPECT_LE(std::stof(ctl->speed_text->text), 1.0f);
  EXPECT_GT(std::stof(ctl->speed_text->text), 0.9f);
  // The main stage's race is not touched.
  EXPECT_EQ(game::textFunc::feverPoint, 0);
}


TEST_F(FinalStage, TheWholeEndingInOrder) {
  Build(6.5f);
  credits->localPosition = {0, 300, 0};
  RunTo(2);
  EXPECT_TRUE(egg->activeSelf());
  EXPECT_EQ(textfunc_s3::currentScore, 1);
  EXPECT_LE(textfunc_s3::currentSwimLevel, 3.0f);
  RunTo(3);
  EXPECT_LE(egg->position().x, 3.5f);
  EXPECT_EQ(EggSprite(), "egg_1");
  EXPECT_FLOAT_EQ(cellAnim->speed, 0.2f);
  t.engine.Step();
  // The music swells with the egg's approach (read before it moves).
  EXPECT_NEAR(bgm->volume, 0.6f, 0.01f);
  RunTo(4);
  EXPECT_EQ(EggSprite(), "egg_2");
  EXPECT_FLOAT_EQ(cellAnim->speed, 0.14f);
  RunTo(5);
  EXPECT_EQ(EggSprite(), "egg_3");
  EXPECT_FLOAT_EQ(cellAnim->speed, 0.06f);
  RunTo(6);
  EXPECT_EQ(EggSprite(), "egg_4");
  EXPECT_FLOAT_EQ(cellAnim->speed, 0);
  EXPECT_EQ(Plays("fanfare"), 1) << "the egg is reached once";
  EXPECT_LE(egg->position().x, 0.51f);
  EXPECT_NEAR(bgm->volume, 1.0f, 0.01f);
  EXPECT_EQ(textfunc_s3::currentScore, 1);
  // The pause: 3.78 s, nothing rolls yet.
  int frames = 0;
  while (textfunc_s3::endingStage == 6 && frames < 1000) {
    t.engine.Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 227, 2);
  t.engine.Step();
  EXPECT_TRUE(creditBG->activeSelf());
  // The credits wait 1.22 s, then roll at 200 units a second.
  for (int i = 0; i < 69; ++i) t.engine.Step();
  EXPECT_FLOAT_EQ(credits->position().y, 300);
  for (int i = 0; i < 60; ++i) t.engine.Step();
  EXPECT_NEAR(credits->position().y, 300 + 200 * (130 - 74) * kDt, 7);
  // Over the last thousand units the music and the screen fade.
  while (credits->position().y < 5500) t.engine.Step();
  EXPECT_NEAR(bgm->volume, 0.5f, 0.01f);
  EXPECT_NEAR(black->GetComponent<engine::Image>()->color.a, 0.5f, 0.01f);
  RunTo(8);
  EXPECT_GT(credits->position().y, 6000);
  EXPECT_NEAR(black->GetComponent<engine::Image>()->color.a, 1.0f, 0.01f);
  t.engine.Step();
  EXPECT_TRUE(game::TranstitionScript::sceneChange);
}

TEST_F(FinalStage, AnEggPlacedCloseEndsItsEntryOnTheFirstFrame) {
  Build(3.5f);
  t.engine.Step();
  textfunc_s3::endingStage = 2;
  egg->SetActive(true);
  t.engine.Step();
  EXPECT_EQ(textfunc_s3::endingStage, 3);
  EXPECT_FLOAT_EQ(egg->position().x, 3.5f - 0.75f * kDt);
}

TEST_F(FinalStage, TheTemplateIsParkedFromTheEggOnWhileCopiesSwim) {
  Build();
  for (int i = 0; i < 3; ++i) t.engine.Step();
  engine::SceneObject* copy = nullptr;
  for (auto& o : t.scene().objects())
    if (o->name() == "enemy(Clone)") copy = o.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(tmpl->position(), (engine::Vec3{-10, 0, 0}));
  textfunc_s3::endingStage = 2;
  egg->SetActive(true);
  for (int i = 0; i < 30; ++i) {
    const float before = copy->position().x;
    t.engine.Step();
    EXPECT_EQ(tmpl->position(), (engine::Vec3{-10, 0, 0}));
    EXPECT_NE(copy->position().x, before);
  }
}

TEST_F(FinalStage, TheResetKeepsExactlyFiveKeys) {
  struct Case {
    bool dic, language;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (auto& c : cases) {
    auto& p = t.engine.prefs();
    p.DeleteAll();
    p.SetInt("Scene", 1);
    p.SetInt("currentScore", 20000);
    p.SetString("storeStatue", "3,1,0,0,2");
    p.SetString("swimStoreStatue", "1,1,0,0,0,0,0,0,0,0");
    p.SetInt("playTime", 7384);
    p.SetInt("totalClick", 99);
    p.SetInt("virusKill", 3);
    p.SetInt("deadCount", 1);
    p.SetInt("Ending", 0);
    if (c.dic) p.SetString("dicStatue", "2,1,0,2,0,0,0,0,0,0,0,0,0,0,0");
    if (c.language) p.SetString("language", "fr");
    p.Save();
    t.engine.LoadScene("empty");
    Build();
    t.engine.Step();
    textfunc_s3::endingStage = 8;
    game::TranstitionScript::sceneChange = false;
    t.engine.Step();
    std::map<std::string, engine::PrefValue, std::less<>> want{
        {"dicStatue", std::string(c.dic ? "2,1,0,2,0,0,0,0,0,0,0,0,0,0,0" : "")},
        {"language", std::string(c.language ? "fr" : "")},
        {"Ending", 1},
        {"Scene", 2},
        {"endingJustFinished", std::string("true")}};
    EXPECT_EQ(*t.data, want) << c.dic << c.language;  // what the store holds, not only the view
    ExpectEveryKeyDescribed(*t.data);
    EXPECT_TRUE(game::TranstitionScript::sceneChange);
    EXPECT_FALSE(game::balloon::showMsg);
    EXPECT_EQ(game::balloon::msg, textfunc_s3::kCongratulation);
    // Every following frame writes the same again; the next scene is asked for once.
    game::TranstitionScript::sceneChange = false;
    t.engine.prefs().SetInt("Scene", 7);
    t.engine.Step();
    EXPECT_EQ(*t.data, want);
    EXPECT_FALSE(game::TranstitionScript::sceneChange);
    EXPECT_EQ(textfunc_s3::endingStage, 8);
  }
}

// The shipped scene, loaded by name as the main stage's transition loads it.
TEST_F(GameFixture, TheFinalSceneRunsToTheResetAndOpensTheMainStage) {
  t.engine.prefs().SetInt("playTime", 3600);
  t.engine.prefs().SetString("dicStatue", "2,2,0,0,0,0,0,0,0,0,0,0,0,0,0");
  t.engine.prefs().SetString("storeStatue", "1,2,3,4,5");
  t.engine.LoadScene("final");
  ASSERT_EQ(t.scene().name(), "final");
  auto* ctl = t.scene().FindComponent<textfunc_s3>();
  ASSERT_NE(ctl, nullptr);
  t.engine.Step();
  EXPECT_EQ(ctl->playTimeText->text, "1h 0m 0s");
  EXPECT_NE(ctl->maincharacter, nullptr);
  std::vector<std::string> eggs{ctl->egg->GetComponent<engine::SpriteDisplay>()->sprite};
  for (int i = 0; i < 20000 && textfunc_s3::endingStage < 8; ++i) {
    t.engine.Step();
    const std::string& now = ctl->egg->GetComponent<engine::SpriteDisplay>()->sprite;
    if (now != eggs.back()) eggs.push_back(now);
  }
  ASSERT_EQ(textfunc_s3::endingStage, 8);
  EXPECT_EQ(eggs, (std::vector<std::string>{"egg_0", "egg_1", "egg_2", "egg_3", "egg_4"}));
  t.engine.Step();
  EXPECT_EQ(t.engine.prefs().GetString("dicStatue"), "2,2,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_FALSE(t.engine.prefs().HasKey("storeStatue"));
  EXPECT_EQ(t.engine.prefs().GetInt("Ending"), 1);
  // Every competitor copy has left by the end; the template stays.
  size_t copies = 0;
  for (auto& o : t.scene().objects()) copies += o->name() == "enemy(Clone)";
  EXPECT_EQ(copies, 0u);
  EXPECT_NE(t.scene().Find("enemy"), nullptr);
  // The transition covers the view and, 1.2 s of game time later, opens the main stage,
  // whose start-up finishes the ending.
  int frames = 0;
  while (t.scene().name() == "final" && frames < 200) {
    t.engine.Step();
    ++frames;
  }
  EXPECT_EQ(t.scene().name(), "main");
  EXPECT_NEAR(frames, 72, 3);
  t.engine.Step();
  EXPECT_EQ(t.engine.prefs().GetInt("Ending"), 2);
  EXPECT_EQ(t.engine.prefs().GetString("endingJustFinished"), "false");
  // The main stage stays: no request of the final stage outlives it.
  t.engine.Steps(300);
  EXPECT_EQ(t.scene().name(), "main");
  EXPECT_EQ(t.engine.prefs().GetInt("Ending"), 2);

  // A second ending in the same run plays from the sprint again.
  t.engine.LoadScene("final");
  t.engine.Step();
  EXPECT_EQ(textfunc_s3::endingStage, 0);
  EXPECT_LT(textfunc_s3::currentScore, 10000);
  EXPECT_GT(textfunc_s3::currentScore, 9990);
  EXPECT_EQ(t.engine.prefs().GetInt("Ending"), 2);  // nothing was reset
}

// The final stage's balloon cheers the sprint on, whatever the main stage posted last (a
// resumed race's greeting names a position long gone).
TEST_F(GameFixture, TheFinalStageBalloonShowsItsOwnMessage) {
  t.engine.locale.SetEntry("en", "UI", "FinalSprint", "sprint!");
  for (const char* last : {"", "There are 250,000,000 swimmers ahead of you"}) {
    SCOPED_TRACE(last);
    game::balloon::msg = last;
    t.engine.LoadScene("final");
    t.engine.Steps(90);
    engine::SceneObject* o = t.scene().Find("balloon", true);
    ASSERT_NE(o, nullptr);
    auto* b = o->GetComponent<game::balloon>();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(game::balloon::showMsg);
    EXPECT_TRUE(b->balloonCanvas->enabled());
    EXPECT_EQ(b->balloonText->text, "sprint!");
  }
}

// Copies of the final-stage competitor, driven by hand.
struct FinalCrowd : GameFixture {
  engine::SceneObject* tmpl = nullptr;
  FinalCrowd() {
    textfunc_s3::enemyBoxWidth = 10;
    textfunc_s3::enemyBoxHeight = 7;
    tmpl = t.scene().Create("enemy");
    tmpl->AddComponent<engine::SpriteDisplay>();
    tmpl->AddComponent<game::enemy_2>();
  }
};

TEST_F(FinalCrowd, ACopyEntersAtTheRightEdgeOnlyInALargeCrowd) {
  struct Case {
    int count;
    bool atEdge;
  } cases[] = {{350, false}, {351, true}};
  t.engine.Step();
  for (auto& c : cases) {
    for (int i = 0; i < 40; ++i) {
      textfunc_s3::currentEnemyCount = c.count;
      auto* o = t.scene().Copy(*tmpl);
      t.engine.Step();  // the copy joins the scene
      t.engine.Step();  // its first frame places it, then it moves once
      const float x = o->position().x;
      if (c.atEdge) {
        EXPECT_LT(x, 9.0f);
        EXPECT_GT(x, 9.0f - 0.2f);
      } else {
        EXPECT_GE(x, -15.2f);
        EXPECT_LT(x, 15.0f);
      }
      t.scene().Destroy(o);
    }
  }
}

TEST_F(FinalCrowd, SurplusCopiesLeaveAtTheLeftEdgeWithoutTouchingAnyCount) {
  t.engine.Step();
  auto* copy = t.scene().Copy(*tmpl);
  t.engine.Step();
  t.engine.Step();
  textfunc_s3::targetEnemyCount = 300;
  textfunc_s3::currentEnemyCount = 400;
  game::textFunc::currentScore = 5000;
  for (engine::SceneObject* o : {tmpl, copy}) {
    o->SetPosition({-14.99f, 0, 0});
    o->GetComponent<game::enemy_2>()->mySize = 0;
  }
  t.engine.Step();
  // The copy is gone at the end of the frame; the template stays.
  bool copyLeft = false;
  for (auto& o : t.scene().objects()) copyLeft = copyLeft || o.get() == copy;
  EXPECT_FALSE(copyLeft);
  EXPECT_FALSE(tmpl->destroyed());
  EXPECT_FLOAT_EQ(tmpl->position().x, 9);  // re-entered at W - 1
  EXPECT_EQ(textfunc_s3::currentEnemyCount, 400);
  EXPECT_EQ(game::textFunc::currentScore, 5000);
  EXPECT_EQ(textfunc_s3::currentScore, 0);
}

TEST_F(FinalCrowd, ACompetitorEveryFrameDriftsLeftAtTheFixedSpeed) {
  t.engine.Step();
  auto* e = tmpl->GetComponent<game::enemy_2>();
  game::textFunc::mySpeed = 100;  // the cell's speed does not enter
  struct Case {
    float speed, size;
  } cases[] = {{0.75f, -0.3f}, {2, 0.9f}, {1, 0}};
  for (auto& c : cases) {
    tmpl->SetPosition({0, 0, 0});
    e->personalSpeed = c.speed;
    e->mySize = c.size;
    t.engine.Step();
    EXPECT_FLOAT_EQ(tmpl->position().x, (c.speed - 10) * kDt * (1 - c.size));
  }
}

}  // namespace
