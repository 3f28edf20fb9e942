#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <set>
#include <string>

#include "game/actors/balloon.h"
#include "game/actors/enemy.h"
#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using game::textFunc;

namespace {

struct MainStage : GameFixture {
  textFunc* tf = nullptr;
  void Start() {
    LoadMain();
    tf = t.scene().FindComponent<textFunc>();
    ASSERT_NE(tf, nullptr);
  }
  std::string Label(const char* object) {
    auto* o = t.scene().Find(object, true);
    auto* l = o ? o->GetComponent<engine::TextLabel>() : nullptr;
    return l ? l->text : "<none>";
  }
  size_t Copies() {
    size_t n = 0;
    for (auto& o : t.scene().objects())
      if (o->name() == "enemy(Clone)") ++n;
    return n;
  }
};

TEST_F(MainStage, FreshStartShowsANewRaceAndTheGreeting) {
  Start();
  t.engine.Step();
  // The greeting holds the drawn start position (the template may already have wrapped once).
  std::string digits;
  for (char c : game::balloon::msg)
    if (c >= '0' && c <= '9') digits += c;
  ASSERT_FALSE(digits.empty()) << game::balloon::msg;
  long start = std::stol(digits);
  EXPECT_EQ(start % 32, 0);
  EXPECT_GE(start, 390000000);
  EXPECT_LE(start, 400000000);
  EXPECT_LE(std::labs(textFunc::currentScore - start), 1);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(textFunc::tutorial, 0);
  EXPECT_EQ(textFunc::targetSwimLevel, 0);
  // The start-up tap counts; the periodic check of the first frame saved it.
  EXPECT_EQ(engine::Prefs().GetInt("totalClick"), 1);
  EXPECT_EQ(tf->totalClick, 0);
  EXPECT_TRUE(tf->loaded);
  // The crowd is not made in the first frame: the camera targets are not computed yet.
  EXPECT_EQ(Copies(), 0u);
  t.engine.Step();
  t.engine.Step();
  // The crowd is made at the target of that frame; while the view eases down from the
  // start-up level the target falls and the surplus leaves at the left edge over time.
  EXPECT_GE(textFunc::currentEnemyCount, textFunc::targetEnemyCount);
  EXPECT_GE(textFunc::targetEnemyCount, 300);
  EXPECT_EQ(Copies(), static_cast<size_t>(textFunc::currentEnemyCount));
  // The greeting wraps the position drawn at start-up and shows after 30 frames.
  EXPECT_EQ(game::balloon::msg.front(), '[');
  EXPECT_EQ(game::balloon::msg.back(), ']');
  EXPECT_TRUE(game::balloon::showMsg);
  t.engine.Steps(30);
  EXPECT_FALSE(game::balloon::showMsg);
  EXPECT_EQ(Label("balloonText"), game::balloon::msg);
  EXPECT_NE(Label("score_text").find(" ahead"), std::string::npos);
}

TEST_F(MainStage, OvertakingRateShowsTwiceTheChangePerThirtyFramesInBlueOrRed) {
  Start();
  t.engine.Steps(31);  // the periodic check ran at frames 1 and 31
  auto* rate = t.scene().Find("overpass_text")->GetComponent<engine::TextLabel>();
  // Freeze the field to control the score.
  textFunc::mySpeed = 0;
  struct Case {
    int delta;
    const char* text;
    engine::Color color;
  } cases[] = {{0, "0/sec", textFunc::rateBlue}, {-150, "300/sec", textFunc::rateBlue}, {7, "14/sec", textFunc::rateRed}};
  for (auto& c : cases) {
    t.engine.Steps(29);
    textFunc::pastScore = textFunc::currentScore;  // nothing moved so far in this window
    textFunc::currentScore += c.delta;
    t.engine.Step();  // the periodic check
    EXPECT_EQ(rate->text, c.text);
    EXPECT_EQ(rate->color, c.color);
    // The arrow says the same without colour: up while gaining, down while losing.
    auto* arrow = t.scene().Find("overpass_arrow", true)->GetComponent<engine::Image>();
    EXPECT_EQ(arrow->sprite, c.delta <= 0 ? "icon_rate_up" : "icon_rate_down");
    EXPECT_EQ(arrow->color, c.color);
  }
}

// The rate's difference is a 32-bit one that wraps (no undefined overflow at the edges).
TEST_F(MainStage, OvertakingRateAtThe32BitEdgesWraps) {
  Start();
  t.engine.Steps(31);
  auto* rate = t.scene().Find("overpass_text")->GetComponent<engine::TextLabel>();
  textFunc::mySpeed = 0;
  struct Case {
    int past, now;
    const char* text;
  } cases[] = {{INT_MAX, INT_MIN, "2/sec"}, {INT_MIN, INT_MAX, "2/sec"}, {0, INT_MIN, "0/sec"}};
  for (auto& c : cases) {
    t.engine.Steps(29);
    textFunc::pastScore = c.past;
    textFunc::currentScore = c.now;
    t.engine.Step();
    EXPECT_EQ(rate->text, c.text) << c.past << " -> " << c.now;
  }
}

// The first reading of a launch measures from the start position: 0 or the true rate, never
// twice the whole position.
TEST_F(MainStage, FirstRateReadingMeasuresFromTheStartPosition) {
  struct Case {
    const char* name;
    bool resumed;
  } cases[] = {{"new game", false}, {"resumed game", true}};
  for (auto& c : cases) {
    game::ResetClassFields();
    engine::Prefs().SetInt("Scene", c.resumed ? 1 : 0);
    engine::Prefs().SetInt("currentScore", 391234560);
    Start();
    t.engine.Step();  // the periodic check runs in the first frame
    auto* rate = t.scene().Find("overpass_text")->GetComponent<engine::TextLabel>();
    // A swimmer of the template may pass in that frame: a rate of a few per second at most.
    const std::string text = rate->text;
    ASSERT_GE(text.size(), 5u) << c.name;
    EXPECT_EQ(text.substr(text.size() - 4), "/sec") << c.name;
    EXPECT_LE(std::stol(text), 4) << c.name << ": " << text;
    if (c.resumed) {
      EXPECT_EQ(textFunc::currentScore, 391234560);
    }
  }
}

// A resumed race greets the player with the loaded position, the one the top number shows.
TEST_F(MainStage, ResumedGreetingNamesTheLoadedPosition) {
  engine::Prefs().SetInt("Scene", 1);
  engine::Prefs().SetInt("currentScore", 391234560);
  Start();
  t.engine.Step();
  EXPECT_EQ(game::balloon::msg, "[391,234,560]");
  EXPECT_EQ(Label("score_text"), "391,234,560 ahead");
}

// Back from the final stage the greeting stays the ending's own line.
TEST_F(MainStage, EndingGreetingIsKeptOnAResumedRace) {
  t.engine.locale.SetEntry("en", "UI", "STRING_018", "welcome back");
  engine::Prefs().SetInt("Scene", 1);
  engine::Prefs().SetString("endingJustFinished", "true");
  Start();
  t.engine.Step();
  EXPECT_EQ(game::balloon::msg, "welcome back");
}

TEST_F(MainStage, FeverNeverStartsInTheFirstTwoSeconds) {
  Start();
  // A full gauge in every frame: only the time guard holds the fever back.
  for (int f = 1; f <= 120; ++f) {
    textFunc::feverPoint = 1 << 20;
    t.engine.Step();
    ASSERT_FALSE(textFunc::onFever) << "frame " << t.engine.clock.frameCount;
  }
  textFunc::feverPoint = 1 << 20;
  int cues = 0;
  for (auto& [v, voice] : t.backend.audio().voices()) cues += voice.clip == "fever_start" ? voice.plays : 0;
  EXPECT_EQ(cues, 0);
  t.engine.Step();  // 121/60 s > 2 s
  EXPECT_TRUE(textFunc::onFever);
  // The fever's start is heard once.
  for (auto& [v, voice] : t.backend.audio().voices()) cues += voice.clip == "fever_start" ? voice.plays : 0;
  EXPECT_EQ(cues, 1);
}

TEST_F(MainStage, FeverRaisesTheSwimLevelHoldsFeverPointsAndDrivesTheTutorial) {
  Start();
  // No taps and no overtakes (the cell stands still), so only we fill the gauge.
  textFunc::feverGoal = 100;
  t.engine.Steps(130);  // past the 2-second guard
  ASSERT_FALSE(textFunc::onFever);
  float level = textFunc::targetSwimLevel;
  textFunc::feverPoint = textFunc::feverGoal;
  int points = textFunc::feverPoint;
  t.engine.Step();
  ASSERT_TRUE(textFunc::onFever);
  EXPECT_EQ(textFunc::targetSwimLevel, level + 1);
  EXPECT_TRUE(t.scene().Find("feverImage") != nullptr);
  // During the fever taps and overtakes add no fever points; the tutorial moves to 1.
  tf->ButtonClicked();
  EXPECT_EQ(textFunc::feverPoint, points);
  t.engine.Step();
  EXPECT_EQ(textFunc::tutorial, 1);
  // Speeds are multiplied.
  EXPECT_FLOAT_EQ(textFunc::myMaxSpeed, (1 + textFunc::tailPowerBonus) * textFunc::swimPowerBonus * textFunc::feverBonus);
  // Run to the end of the fever.
  while (textFunc::onFever && t.engine.clock.frameCount < 1000) t.engine.Step();
  EXPECT_FALSE(textFunc::onFever);
  EXPECT_EQ(textFunc::targetSwimLevel, level);
  EXPECT_EQ(t.scene().Find("feverImage"), nullptr);  // hidden
  EXPECT_TRUE(tf->feverCheck || textFunc::tutorial == 2);
  // The next frame is inside the cool time: the first tutorial hint and two yellow buttons.
  t.engine.Step();
  EXPECT_EQ(textFunc::tutorial, 2);
  EXPECT_EQ(game::balloon::msg, "tutorial-9");
  EXPECT_FALSE(tf->feverCheck);
  auto color = [&](const char* n) { return t.scene().Find(n, true)->GetComponent<engine::Image>()->color; };
  EXPECT_EQ(color("storeOpenButton"), textFunc::highlightYellow);
  // Fever points stay 0 through the cool time, whatever happens.
  tf->ButtonClicked();
  t.engine.Step();
  EXPECT_EQ(textFunc::feverPoint, 0);
  t.engine.Steps(60);  // cool time over
  tf->ButtonClicked();
  EXPECT_EQ(textFunc::feverPoint, 1);
}

TEST_F(MainStage, TheRaceMovesOverThousandsOfFrames) {
  Start();
  game::swimStore::multipleier = 1;
  textFunc::tailPowerBonus = 3;
  t.engine.Step();
  int start = textFunc::currentScore;
  for (int i = 0; i < 3000; ++i) {
    if (i % 6 == 0) t.engine.TapField();
    t.engine.Step();
  }
  EXPECT_LT(textFunc::currentScore, start);
  EXPECT_GT(textFunc::myPoint, 0);
  // Fevers move the target between levels 0 and 1; the crowd is never below it, and a
  // surplus drains only as copies leave at the left edge.
  EXPECT_GE(textFunc::currentEnemyCount, textFunc::targetEnemyCount);
  EXPECT_GE(textFunc::targetEnemyCount, 300);
  EXPECT_LE(textFunc::targetEnemyCount, 375);
  EXPECT_EQ(Copies(), static_cast<size_t>(textFunc::currentEnemyCount));
  EXPECT_NE(Label("point_text").find(" point"), std::string::npos);
}

// The upgrade store is a modal panel: it covers the race, and the back key closes it through
// the store's own close handler.
TEST_F(MainStage, TheStorePanelCoversTheRaceAndTheBackKeyClosesIt) {
  Start();
  t.engine.Steps(2);
  engine::Scene& s = t.scene();
  engine::SceneObject* box = s.Find("storeBox", true);
  ASSERT_NE(box, nullptr);
  auto key = [&](const char* name) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::KeyDown;
    e.key = name;
    t.engine.Queue(e);
    e.type = engine::InputEvent::Type::KeyUp;
    t.engine.Queue(e);
    t.engine.Step();
  };
  const engine::Rect open = s.Find("storeOpenButton")->AbsoluteRect();
  t.engine.TapCanvas(open.x + open.w / 2, open.y + open.h / 2);
  ASSERT_TRUE(box->ActiveInHierarchy());
  EXPECT_EQ(engine::PanelStack::Top(s), box->GetComponent<engine::Panel>());
  EXPECT_FALSE(s.Find("navigator")) << "OpenStore hides the menu";

  const int clicks = tf->totalClick;
  key("Space");
  key("Return");
  EXPECT_FALSE(t.engine.TapField());
  t.engine.TapCanvas(540, 100);  // the field above the panel
  EXPECT_EQ(tf->totalClick, clicks);

  key("Escape");
  EXPECT_FALSE(box->activeSelf());
  EXPECT_NE(s.Find("navigator"), nullptr);  // CloseStore shows the menu again
  EXPECT_NE(s.Find("buttonOption"), nullptr);
  EXPECT_EQ(engine::PanelStack::Top(s), nullptr);
  key("Escape");  // nothing open: nothing happens, the game goes on
  EXPECT_FALSE(t.engine.quitRequested());
  key("Space");
  EXPECT_EQ(tf->totalClick, clicks + 1);
}

// The back key on the pause panel does what its continue button does: the race runs again.
TEST_F(MainStage, TheBackKeyOnThePausePanelContinuesTheRace) {
  Start();
  t.engine.Steps(2);
  engine::Scene& s = t.scene();
  auto* tf = s.FindComponent<textFunc>(true);
  const engine::Rect pause = s.Find("pauseButton")->AbsoluteRect();
  t.engine.TapCanvas(pause.x + pause.w / 2, pause.y + pause.h / 2);
  t.engine.Step();
  ASSERT_TRUE(tf->gamePaused);
  ASSERT_EQ(engine::PanelStack::Top(s), s.Find("pausePanel")->GetComponent<engine::Panel>());
  const double paused = engine::Time().time;
  t.engine.Steps(10);
  EXPECT_EQ(engine::Time().time, paused);

  t.engine.Queue({engine::InputEvent::Type::KeyDown, 0, 0, "Escape"});
  t.engine.Queue({engine::InputEvent::Type::KeyUp, 0, 0, "Escape"});
  t.engine.Step();
  EXPECT_FALSE(tf->gamePaused);
  EXPECT_FALSE(s.Find("pausePanel", true)->activeSelf());
  EXPECT_EQ(engine::PanelStack::Top(s), nullptr);
  EXPECT_EQ(engine::Time().timeScale, 1);
  t.engine.Steps(10);
  EXPECT_GT(engine::Time().time, paused);
}

TEST_F(MainStage, TheSwimmersPlayTheirAnimationFiles) {
  Start();
  t.engine.Steps(30);
  struct Case {
    const char* object;
    const char* controller;
  } cases[] = {{"enemy", "enemy_swim"}, {"MainCharacter", "hero_swim"}, {"fairy", "fairy"}};
  for (const Case& c : cases) {
    auto* o = t.scene().Find(c.object, true);
    ASSERT_NE(o, nullptr) << c.object;
    auto* an = o->GetComponent<engine::Animator>();
    ASSERT_NE(an, nullptr) << c.object;
    ASSERT_TRUE(an->controller) << c.object;
    EXPECT_EQ(an->controller->name, c.controller);
  }
  for (const auto& l : t.engine.log.Lines())
    EXPECT_EQ(l.text.find("Animator"), std::string::npos) << l.text;
  // A competitor's copy paddles through its frames.
  engine::SceneObject* copy = nullptr;
  for (auto& o : t.scene().objects())
    if (o->name() == "enemy(Clone)") copy = o.get();
  ASSERT_NE(copy, nullptr);
  std::set<std::string> shown;
  for (int i = 0; i < 120; ++i) {
    t.engine.Step();
    shown.insert(copy->GetComponent<engine::SpriteDisplay>()->sprite);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"enemy_swim_0", "enemy_swim_1", "enemy_swim_2", "enemy_swim_3"}));
}

}  // namespace
