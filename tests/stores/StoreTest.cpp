#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/actors/Health.h"
#include "game/scenes/GameScenes.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "game/stores/store.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/StateRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

using game::store;
using game::textFunc;

namespace {

// The store panel as the game builds it, in a scene of its own, with short known item texts.
struct StoreTest : ::testing::Test {
  StoreTest() {
    game::ResetClassFields();
    game::RegisterClassFields(engine::State());
    auto& loc = t.engine.locale;
    const char* texts[] = {"", "Auto", "Bonus", "Time", "Tail", "Health", "auto-sub",
                           "bonus x", " in fever", "lasts ", " s", "power ", "health-sub"};
    for (int i = 1; i <= 12; ++i) loc.SetEntry("en", "UI", "GetItem_" + std::to_string(i), texts[i]);
    game::RegisterComponentTypes();
    engine::Scene& s = t.scene();
    engine::SceneFiles::BuildText(s, R"({"objects": [{"name": "Canvas", "rect": [0, 0, 1080, 1920],
      "components": [{"type": "Canvas"}], "children": [
        {"name": "navigator", "rect": [0, 1640, 1080, 240], "children": [{"name": "buyableIcon", "rect": [0, 0, 72, 72]}]},
        {"name": "buttonOption", "rect": [780, 1500, 300, 120]},
        {"name": "store", "include": "store_panel", "components": [{"type": "store",
          "buyableIcon": "Canvas/navigator/buyableIcon", "navigator": "Canvas/navigator", "buttonOption": "Canvas/buttonOption"}]}
      ]}]})", "store-test");
    canvas = s.Find("Canvas");
    navigator = s.Find("navigator");
    icon = s.Find("buyableIcon");
    options = s.Find("buttonOption");
    st = s.FindComponent<store>(true);
  }
  ~StoreTest() override { game::ResetClassFields(); }

  std::string Title(int k) const { return st->storeTitleText[k]->text; }
  std::string Subtitle(int k) const { return st->storeSubitleText[k]->text; }
  std::string Price(int k) const { return st->storeButtonText[k]->text; }
  std::vector<bool> Interactable() const {
    std::vector<bool> out;
    for (auto* b : st->storeButton) out.push_back(b->interactable);
    return out;
  }
  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  TestEngine t;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* navigator = nullptr;
  engine::SceneObject* icon = nullptr;
  engine::SceneObject* options = nullptr;
  store* st = nullptr;
};

TEST_F(StoreTest, PanelIsWiredAndStartsClosed) {
  engine::Scene& s = t.scene();
  ASSERT_NE(s.Find("store"), nullptr);
  EXPECT_EQ(s.Find("store")->GetComponent<store>(), st);
  for (int k = 0; k < 5; ++k) {
    ASSERT_NE(st->storeTitleText[k], nullptr);
    ASSERT_NE(st->storeSubitleText[k], nullptr);
    ASSERT_NE(st->storeButtonText[k], nullptr);
    ASSERT_NE(st->storeButton[k], nullptr);
    // The price label sits on its button.
    EXPECT_EQ(st->storeButtonText[k]->object().parent(), &st->storeButton[k]->object());
    ASSERT_EQ(st->storeButton[k]->onClick.size(), 1u);
    const engine::HandlerRef& h = st->storeButton[k]->onClick[0];
    EXPECT_EQ(h.target, s.Find("store"));
    EXPECT_EQ(h.component, "store");
    EXPECT_EQ(h.handler, "BuyButtonCliced");
    EXPECT_EQ(h.arg, k);
  }
  EXPECT_EQ(s.Find("upgradeButton", true), &st->storeButton[3]->object());
  EXPECT_EQ(s.Find("upgradeButton2", true), &st->storeButton[4]->object());
  t.engine.Step();
  EXPECT_FALSE(st->storeBox->activeSelf());
  EXPECT_TRUE(navigator->activeSelf());
  EXPECT_TRUE(options->activeSelf());

  // Open by name as the menu button does; the close button closes it again.
  engine::HandlerRef{s.Find("store"), "store", "OpenStore"}.Invoke();
  EXPECT_TRUE(st->storeBox->ActiveInHierarchy());
  EXPECT_FALSE(navigator->activeSelf());
  EXPECT_FALSE(options->activeSelf());
  auto* close = s.Find("storeCloseButton")->GetComponent<engine::Button>();
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->Click());
  EXPECT_FALSE(st->storeBox->activeSelf());
  EXPECT_TRUE(navigator->activeSelf());
  EXPECT_TRUE(options->activeSelf());
}

// What the panel shows and what the levels set for the race, at a new game, mid-way and with
// every line complete; `points` decides which lines can be bought.
TEST_F(StoreTest, TextsSharedStateAndBuyableLinesFollowTheLevels) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    int points;
    std::array<const char*, 5> titles, prices, subtitles;
    std::vector<bool> interactable;
    float autoSpeed, feverBonus, feverDuration, tailPowerBonus;
    int swimAvailabe, feverGoal, maxHealth, healPoint;
  } cases[] = {
      {"new game", {0, 0, 0, 0, 0}, 150,
       {"Auto Lv.0", "Bonus Lv.0", "Time Lv.0", "Tail Lv.0", "Health Lv.0"},
       {"100point", "200point", "300point", "30point", "120point"},
       {"auto-sub", "bonus x5 in fever", "lasts 3 s", "power 3", "health-sub"},
       {true, false, false, true, true}, 0, 5, 3, 3, 0, 100, 100, 2},
      {"mid-way", {3, 5, 7, 30, 2}, 2000,
       {"Auto Lv.3", "Bonus Lv.5", "Time Lv.7", "Tail Lv.30", "Health Lv.2"},
       {"670point", "2,500point", "4,100point", "2,180point", "1,200point"},
       {"auto-sub", "bonus x10.5 in fever", "lasts 7.33 s", "power 18.56", "health-sub"},
       {true, false, false, false, true}, 3, 10.5f, 7.33f, 18.56f, 2, 7200, 180, 10},
      {"every line complete", {29, 19, 19, 149, 14}, 2000000000,
       {"Auto Lv.MAX", "Bonus Lv.MAX", "Time Lv.MAX", "Tail Lv.MAX", "Health Lv.MAX"},
       {"MAX", "MAX", "MAX", "MAX", "MAX"},
       {"auto-sub", "bonus x17.5 in fever", "lasts 10 s", "power 43.11", "health-sub"},
       {false, false, false, false, false}, 29, 17.5f, 10, 43.11f, 14, 32700, 800, 110},
  };
  t.engine.Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::storeStatue = c.levels;
    textFunc::myPoint = c.points;
    st->UpdateText();
    st->Buyable();
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(Title(k), c.titles[k]);
      EXPECT_EQ(Price(k), c.prices[k]);
      EXPECT_EQ(Subtitle(k), c.subtitles[k]);
    }
    EXPECT_EQ(Interactable(), c.interactable);
    EXPECT_EQ(store::buyable, std::count(c.interactable.begin(), c.interactable.end(), true) > 0);
    EXPECT_EQ(textFunc::autoSpeed, c.autoSpeed);
    EXPECT_EQ(textFunc::feverBonus, c.feverBonus);
    EXPECT_EQ(textFunc::feverDuration, c.feverDuration);
    EXPECT_EQ(textFunc::tailPowerBonus, c.tailPowerBonus);
    EXPECT_EQ(textFunc::swimAvailabe, c.swimAvailabe);
    EXPECT_EQ(textFunc::feverGoal, c.feverGoal);
    EXPECT_EQ(game::Health::maxHealth, c.maxHealth);
    EXPECT_EQ(game::Health::healPoint, c.healPoint);
  }
}

TEST_F(StoreTest, MarkerFollowsAffordabilityFromTheThirtiethFrame) {
  // Every line but health is complete; health's first level costs 120.
  store::storeStatue = {29, 19, 19, 149, 0};
  icon->SetActive(true);
  textFunc::myPoint = 119;
  t.engine.Steps(29);
  EXPECT_TRUE(icon->activeSelf()) << "the marker is left alone for the first 29 frames";
  t.engine.Step();
  EXPECT_EQ(st->count, 30);
  EXPECT_EQ(Interactable(), (std::vector<bool>{false, false, false, false, false}));
  EXPECT_FALSE(store::buyable);
  EXPECT_FALSE(icon->activeSelf());

  textFunc::myPoint = 120;
  t.engine.Step();
  EXPECT_EQ(Interactable(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_TRUE(store::buyable);
  EXPECT_TRUE(icon->activeSelf());

  // From a new game.
  store::storeStatue = {0, 0, 0, 0, 0};
  struct Case {
    int points;
    std::vector<bool> expected;
  } cases[] = {
      {29, {false, false, false, false, false}},
      {30, {false, false, false, true, false}},
      {100, {true, false, false, true, false}},
      {200, {true, true, false, true, true}},
      {300, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    textFunc::myPoint = c.points;
    t.engine.Step();
    EXPECT_EQ(Interactable(), c.expected) << c.points;
    EXPECT_EQ(icon->activeSelf(), c.points >= 30) << c.points;
  }
}

TEST_F(StoreTest, BuyingWithExactlyThePriceReachesTheLastLevel) {
  t.engine.Step();
  textFunc::myPoint = 308990;
  store::storeStatue = {28, 0, 0, 0, 0};
  st->BuyButtonCliced(0);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(store::storeStatue, (std::vector<int>{29, 0, 0, 0, 0}));
  EXPECT_EQ(Title(0), "Auto Lv.MAX");
  EXPECT_EQ(Price(0), "MAX");
  EXPECT_FALSE(st->storeButton[0]->interactable);
  EXPECT_EQ(textFunc::autoSpeed, 29);

  // At the last level nothing is bought, however rich the player is.
  textFunc::myPoint = 1000000;
  st->Buyable();
  EXPECT_FALSE(st->storeButton[0]->interactable);
  st->BuyButtonCliced(0);
  EXPECT_EQ(textFunc::myPoint, 1000000);
  EXPECT_EQ(store::storeStatue[0], 29);
}

TEST_F(StoreTest, BuyingEachLine) {
  struct Case {
    int line, level, points, pointsAfter, levelAfter;
  } cases[] = {
      {0, 0, 100, 0, 1},        {0, 0, 99, 99, 0},        {1, 0, 200, 0, 1},
      {1, 19, 999999, 999999, 19}, {2, 7, 5000, 900, 8},  {2, 18, 42199, 42199, 18},
      {3, 148, 886500, 0, 149}, {3, 2, 91, 1, 3},         {4, 13, 215100, 0, 14},
      {4, 14, 999999, 999999, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << " level " << c.level << " points " << c.points);
    store::storeStatue = {0, 0, 0, 0, 0};
    store::storeStatue[c.line] = c.level;
    textFunc::myPoint = c.points;
    st->BuyButtonCliced(c.line);
    EXPECT_EQ(textFunc::myPoint, c.pointsAfter);
    EXPECT_EQ(store::storeStatue[c.line], c.levelAfter);
    for (int k = 0; k < 5; ++k) {
      if (k != c.line) {
        EXPECT_EQ(store::storeStatue[k], 0);
      }
    }
    // The texts show the new level.
    const int lastLevel[] = {29, 19, 19, 149, 14};
    const std::string lv = c.levelAfter == lastLevel[c.line] ? " Lv.MAX" : " Lv." + std::to_string(c.levelAfter);
    EXPECT_TRUE(EndsWith(Title(c.line), lv)) << Title(c.line);
  }
}

// A purchase sounds the buy cue; a press on a line the player cannot afford sounds the
// refusal and changes nothing.
TEST_F(StoreTest, PurchasesAndRefusalsAreHeard) {
  t.engine.Step();
  st->OpenStore();
  auto plays = [&](const char* clip) {
    int n = 0;
    for (auto& [v, voice] : t.backend.audio().voices())
      if (voice.clip == clip) n += voice.plays;
    return n;
  };
  auto* b = t.scene().Find("upgradeButton")->GetComponent<engine::Button>();
  textFunc::myPoint = 10;
  st->Buyable();
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(plays("denied"), 1);
  EXPECT_EQ(plays("buy"), 0);
  EXPECT_EQ(store::storeStatue[3], 0);
  EXPECT_EQ(textFunc::myPoint, 10);
  textFunc::myPoint = 95;
  st->Buyable();
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(plays("buy"), 1);
  EXPECT_EQ(plays("denied"), 1);
  EXPECT_EQ(store::storeStatue[3], 1);
}

TEST_F(StoreTest, PressingTheTailPowerButtonBuysThroughThePanel) {
  t.engine.Step();
  st->OpenStore();
  textFunc::myPoint = 95;
  st->Buyable();
  auto* b = t.scene().Find("upgradeButton")->GetComponent<engine::Button>();
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(textFunc::myPoint, 65);
  EXPECT_EQ(store::storeStatue[3], 1);
  EXPECT_EQ(Price(3), "60point");
  EXPECT_EQ(textFunc::tailPowerBonus, 4.5f);
  // 65 points buy one more (60) and then the button refuses: 5 < 90.
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(textFunc::myPoint, 5);
  EXPECT_FALSE(b->interactable);
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(store::storeStatue[3], 2);
}

TEST_F(StoreTest, UnknownLineOnlyRefreshesTheTexts) {
  t.engine.Step();
  textFunc::myPoint = 1000;
  store::storeStatue = {2, 0, 0, 0, 0};
  for (int i : {-1, 5, 100}) {
    st->BuyButtonCliced(i);
    EXPECT_EQ(textFunc::myPoint, 1000);
    EXPECT_EQ(store::storeStatue, (std::vector<int>{2, 0, 0, 0, 0}));
  }
  EXPECT_EQ(Title(0), "Auto Lv.2");
  EXPECT_EQ(textFunc::autoSpeed, 2);
}

TEST_F(StoreTest, FeverGoalFollowsTheLevels) {
  struct Case {
    std::vector<int> levels;
    int goal;
  } cases[] = {
      {{0, 0, 0, 0, 0}, 100},   {{1, 0, 0, 0, 0}, 300},       {{0, 1, 0, 0, 0}, 200},
      {{0, 0, 0, 0, 1}, 100},   {{0, 0, 1, 0, 0}, 400},       {{0, 0, 0, 1, 0}, 200},
      {{2, 2, 2, 2, 2}, 1700},  {{29, 19, 19, 149, 14}, 32700}, {{10, 0, 0, 0, 0}, 2100},
  };
  for (const Case& c : cases) {
    store::storeStatue = c.levels;
    st->UpdateText();
    EXPECT_EQ(textFunc::feverGoal, c.goal) << ::testing::PrintToString(c.levels);
  }
}

TEST_F(StoreTest, OddLevelListsNeverReadOutsideTheTables) {
  t.engine.Step();
  // Longer than five: the sixth entry is not a line and stays as it is.
  textFunc::myPoint = 8000;
  store::storeStatue = {1, 2, 3, 4, 5, 77};
  st->BuyButtonCliced(4);
  st->Buyable();
  EXPECT_EQ(store::storeStatue, (std::vector<int>{1, 2, 3, 4, 6, 77}));
  EXPECT_EQ(textFunc::myPoint, 600);

  // Out-of-table levels (from a script) read as the nearest row.
  store::storeStatue = {99, -3, 20, 1000, 15};
  st->UpdateText();
  st->Buyable();
  EXPECT_EQ(Title(0), "Auto Lv.MAX");
  EXPECT_EQ(Title(1), "Bonus Lv.0");
  EXPECT_EQ(Title(2), "Time Lv.MAX");
  EXPECT_EQ(textFunc::tailPowerBonus, 43.11f);
  EXPECT_EQ(game::Health::maxHealth, 800);

  // Shorter: the missing lines are level 0, and a purchase fills the list out.
  store::storeStatue = {1};
  st->UpdateText();
  EXPECT_EQ(Title(4), "Health Lv.0");
  st->BuyButtonCliced(3);
  EXPECT_EQ(store::storeStatue, (std::vector<int>{1, 0, 0, 1, 0}));
}

TEST_F(StoreTest, HandlersAndRegisteredFieldsByName) {
  t.engine.Step();
  const engine::HandlerTable* table = st->Handlers();
  ASSERT_NE(table, nullptr);
  for (const char* name : {"BuyButtonCliced", "OpenStore", "CloseStore", "UpdateText", "Buyable"})
    EXPECT_NE(table->Find(name), nullptr) << name;
  std::string why;
  ASSERT_TRUE(engine::State().Set("store.storeStatue", "28,0,0,0,0", &why)) << why;
  ASSERT_TRUE(engine::State().Set("textFunc.myPoint", "308990", &why)) << why;
  (*table->Find("BuyButtonCliced"))(*st, 0);
  EXPECT_EQ(engine::State().Get("store.storeStatue"), nlohmann::json::parse("[29,0,0,0,0]"));
  EXPECT_EQ(engine::State().Get("textFunc.myPoint"), 0);
  (*table->Find("Buyable"))(*st, 0);
  EXPECT_EQ(engine::State().Get("store.buyable"), false);
  (*table->Find("OpenStore"))(*st, 0);
  EXPECT_TRUE(st->storeBox->activeSelf());
}

TEST(TailPowerTable, PassesThroughTheTunedRowsAndGrowsSmoothly) {
  const auto& v = store::tailPowerValue;
  ASSERT_EQ(v.size(), 150u);
  const std::vector<std::pair<int, std::array<float, 2>>> tuned = {
      {0, {3, 30}},          {1, {4.5f, 60}},        {2, {6, 90}},           {3, {6.49f, 130}},
      {4, {6.98f, 170}},     {5, {7.47f, 200}},      {10, {9.85f, 430}},     {14, {11.7f, 660}},
      {15, {12.15f, 730}},   {30, {18.56f, 2180}},   {49, {25.62f, 6460}},   {50, {25.96f, 6810}},
      {99, {38.49f, 80600}}, {100, {38.66f, 84660}}, {147, {43.09f, 844250}}, {148, {43.1f, 886500}},
      {149, {43.11f, 930850}},
  };
  for (const auto& [level, row] : tuned) {
    EXPECT_EQ(v[level][0], row[0]) << "power at " << level;
    EXPECT_EQ(v[level][1], row[1]) << "price at " << level;
  }
  // Powers in hundredths: exact two-decimal values.
  auto hundredths = [&](size_t i) { return static_cast<int>(std::lround(v[i][0] * 100.0)); };
  int previousStep = 1000;
  for (size_t i = 0; i < v.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i][0], static_cast<float>(hundredths(i) / 100.0)) << "two decimals";
    EXPECT_EQ(v[i][1], std::floor(v[i][1])) << "whole price";
    if (i == 0) continue;
    EXPECT_GT(v[i][0], v[i - 1][0]);
    EXPECT_GT(v[i][1], v[i - 1][1]);
    const int step = hundredths(i) - hundredths(i - 1);
    if (i >= 4) {
      EXPECT_LE(step, previousStep) << "steps shrink from level 2 on";
    }
    previousStep = step;
  }
  EXPECT_EQ(hundredths(3) - hundredths(2), 49);
  EXPECT_EQ(hundredths(149) - hundredths(148), 1);
  // Prices: doubled at the first step, about 5 % per step at the top.
  EXPECT_EQ(v[1][1], 2 * v[0][1]);
  for (size_t i = 140; i < 150; ++i) EXPECT_NEAR(v[i][1] / v[i - 1][1], 1.05, 0.01) << i;
}

}  // namespace

// A completed line shows its MAX in gold as an achievement, is not dimmed, and a press on it
// is no refusal; the panel shows the player's points.
TEST_F(StoreTest, ACompletedLineShowsItsMaxInGoldAndThePanelShowsThePoints) {
  t.engine.Step();
  st->OpenStore();
  auto* b = t.scene().Find("upgradeButton")->GetComponent<engine::Button>();
  const engine::Color own = b->image()->color;
  const engine::Color dimmed = b->disabledTint;
  store::storeStatue[3] = 1000;  // far past the last level
  textFunc::myPoint = 1234;
  st->UpdateText();
  st->Buyable();
  EXPECT_EQ(Price(3), "MAX");
  EXPECT_FALSE(b->interactable);
  EXPECT_EQ(b->image()->color, store::kMaxGold);
  EXPECT_EQ(b->disabledTint, (engine::Color{1, 1, 1, 1}));
  EXPECT_TRUE(b->deniedSound.empty());
  EXPECT_EQ(t.scene().Find("storePointText", true)->GetComponent<engine::TextLabel>()->text, "1,234 point");  // grouped as English writes numbers
  // A new game gives the line its own look back.
  store::storeStatue[3] = 0;
  st->Buyable();
  EXPECT_EQ(b->image()->color, own);
  EXPECT_EQ(b->disabledTint, dimmed);
  EXPECT_EQ(b->deniedSound, "denied");
}

// A purchase lights its row up for a moment; the row then has its own colour again.
TEST_F(StoreTest, APurchaseFlashesItsRow) {
  t.engine.Step();
  st->OpenStore();
  textFunc::myPoint = 95;
  st->Buyable();
  auto* row = t.scene().Find("storeRow3", true)->GetComponent<engine::Image>();
  const engine::Color own = row->color;
  ASSERT_TRUE(t.scene().Find("upgradeButton")->GetComponent<engine::Button>()->Click());
  t.engine.Step();
  EXPECT_NE(row->color, own);
  t.engine.Steps(store::kFlashFrames);
  EXPECT_EQ(row->color, own);
}

// In Arabic the rows read right to left: the buy button moves to the row's left, the texts
// to its right; back in another language the rows are as the scene lays them out.
TEST_F(StoreTest, RowsAreMirroredInArabic) {
  auto Select = [&](const char* code) {
    t.engine.locale.SetSelectedLocale(engine::LocaleId::FromCode(code));
  };
  t.engine.Step();
  st->OpenStore();
  auto* button = t.scene().Find("upgradeButton", true);
  auto* title = t.scene().Find("storeTitleText3", true);
  const engine::Rect b0 = button->rect, t0 = title->rect;
  const float rowW = button->parent()->rect.w;
  Select("ar");
  t.engine.Step();
  EXPECT_FLOAT_EQ(button->rect.x, rowW - b0.x - b0.w);
  EXPECT_FLOAT_EQ(title->rect.x, rowW - t0.x - t0.w);
  EXPECT_LT(button->rect.x, title->rect.x);
  t.engine.Step();  // once only
  EXPECT_FLOAT_EQ(button->rect.x, rowW - b0.x - b0.w);
  Select("en");
  t.engine.Step();
  EXPECT_EQ(button->rect, b0);
  EXPECT_EQ(title->rect, t0);
}
