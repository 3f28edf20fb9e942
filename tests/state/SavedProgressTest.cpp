#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/Health.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "game/state/SaveCheck.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/prefs/SqlitePrefsStorage.h"
#include "tests/support/DescribedKeys.h"
#include "tests/support/TestEngine.h"

using game::Dictionary;
using game::store;
using game::swimStore;
using game::textFunc;

namespace {

std::vector<std::string> Errors(const engine::LogSink& log) {
  std::vector<std::string> out;
  for (const auto& l : log.Lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

// The stage controller alone in a scene, with its start-up already behind it.
struct SavedProgress : ::testing::Test {
  SavedProgress() {
    game::ResetClassFields();
    tf = t.scene().Create("GameController")->AddComponent<textFunc>();
    tf->loaded = true;
  }
  ~SavedProgress() override { game::ResetClassFields(); }
  engine::Preferences& prefs() { return t.engine.prefs(); }
  // What the storage holds, i.e. what survives the process.
  const engine::PrefValue* Stored(const std::string& key) const {
    auto it = t.data->find(key);
    return it == t.data->end() ? nullptr : &it->second;
  }
  TestEngine t;
  textFunc* tf = nullptr;
};

TEST(SavedLists, EncodeAndDecode) {
  EXPECT_EQ(textFunc::SetString({1, 0, 2}), "1,0,2");
  EXPECT_EQ(textFunc::SetString({}), "");
  EXPECT_EQ(textFunc::SetString({-7, INT_MAX, INT_MIN}), "-7,2147483647,-2147483648");
  EXPECT_EQ(textFunc::SetArray("1,0,2"), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(textFunc::SetArray(""), std::vector<int>{0});  // one empty piece, not a number
  EXPECT_EQ(textFunc::SetArray(" 3 ,\t-4,+5\n"), (std::vector<int>{3, -4, 5}));
  EXPECT_EQ(textFunc::SetArray("-2147483648,2147483647"), (std::vector<int>{INT_MIN, INT_MAX}));
  // Every comma starts a piece; a piece that is no 32-bit integer reads as 0.
  EXPECT_EQ(textFunc::SetArray("1,,2,"), (std::vector<int>{1, 0, 2, 0}));
  EXPECT_EQ(textFunc::SetArray("x,2147483648,1.5,+-3,0x10, ,7"), (std::vector<int>{0, 0, 0, 0, 0, 0, 7}));
  for (const std::vector<int>& list : {std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 9}, std::vector<int>{5, 4, 3, 2, 1, 6}})
    EXPECT_EQ(textFunc::SetArray(textFunc::SetString(list)), list);
}

// Every saved field, set to values no start-up produces.
void FillProgress(textFunc& tf) {
  textFunc::virusKill = 17;
  textFunc::deadCount = 4;
  textFunc::targetSwimLevel = 2.0f;
  textFunc::autoSpeed = 12;
  textFunc::feverBonus = 13.5f;
  textFunc::feverDuration = 7.33f;
  textFunc::tailPowerBonus = 25.62f;
  textFunc::swimPowerBonus = 3.24f;
  textFunc::tutorial = 3;
  textFunc::currentScore = 391234560;
  textFunc::myPoint = 98765;
  textFunc::swimAvailabe = 6;
  store::storeStatue = {12, 11, 7, 49, 6};
  swimStore::storeStatue = {4, 3, 2, 1, 0, 0, 0, 0, 0, 0};
  Dictionary::dicStatue = {1, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
  tf.playTime = 3600;
  tf.totalClick = 250;
}

TEST(SavedProgressFile, RoundTripThroughSqlite) {
  char tmpl[] = "/tmp/eggrace_save_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  const std::string path = std::string(dir) + "/prefs.sqlite3";
  game::ResetClassFields();
  {
    engine::HeadlessBackend backend;
    engine::Engine e(backend, std::make_unique<engine::Preferences>(std::make_unique<engine::SqlitePrefsStorage>(path)));
    e.log.echoErrors = false;
    auto* tf = e.scene().Create("GameController")->AddComponent<textFunc>();
    tf->loaded = true;
    FillProgress(*tf);
    e.clock.fixedTime = 61.5;
    tf->SaveData();
    EXPECT_FALSE(e.prefs().HasPendingChanges());
    EXPECT_TRUE(Errors(e.log).empty());
  }
  game::ResetClassFields();
  {
    engine::HeadlessBackend backend;
    engine::Engine e(backend, std::make_unique<engine::Preferences>(std::make_unique<engine::SqlitePrefsStorage>(path)));
    e.log.echoErrors = false;
    auto* tf = e.scene().Create("GameController")->AddComponent<textFunc>();
    EXPECT_EQ(e.prefs().GetInt("Scene"), 1);
    EXPECT_EQ(e.prefs().GetInt("totalClick"), 250);
    tf->LoadData();
    EXPECT_EQ(textFunc::virusKill, 17);
    EXPECT_EQ(textFunc::deadCount, 4);
    EXPECT_EQ(textFunc::targetSwimLevel, 2.0f);
    EXPECT_EQ(textFunc::autoSpeed, 12);
    EXPECT_EQ(textFunc::feverBonus, 13.5f);
    EXPECT_EQ(textFunc::feverDuration, 7.33f);
    EXPECT_EQ(textFunc::tailPowerBonus, 25.62f);
    EXPECT_EQ(textFunc::swimPowerBonus, 3.24f);
    EXPECT_EQ(textFunc::tutorial, 3);
    EXPECT_EQ(textFunc::currentScore, 391234560);
    EXPECT_EQ(textFunc::myPoint, 98765);
    EXPECT_EQ(textFunc::swimAvailabe, 6);
    EXPECT_EQ(store::storeStatue, (std::vector<int>{12, 11, 7, 49, 6}));
    EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Dictionary::dicStatue, (std::vector<int>{1, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(tf->playTime, 3662);  // 3600 + 61.5 to the even neighbour
    // The view continues one level above the saved swim level.
    EXPECT_EQ(textFunc::currentSwimLevel, 3.0f);
    EXPECT_EQ(textFunc::targetEnemyCount, engine::RoundToInt(engine::Map(3.0f, 0, 12, 300, 1200)));
    EXPECT_TRUE(Errors(e.log).empty());
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SavedProgress, NothingIsSavedBeforeTheStageHasLoaded) {
  tf->loaded = false;
  FillProgress(*tf);
  tf->SaveData();
  EXPECT_TRUE(prefs().All().empty());
  EXPECT_TRUE(t.data->empty());
  EXPECT_EQ(tf->totalClick, 250);
}

TEST_F(SavedProgress, SaveWritesEveryKeyAndFlushes) {
  FillProgress(*tf);
  tf->SaveData();
  ASSERT_FALSE(prefs().HasPendingChanges());
  auto i = [&](const char* k) { return std::get<int>(*Stored(k)); };
  auto f = [&](const char* k) { return std::get<float>(*Stored(k)); };
  auto s = [&](const char* k) { return std::get<std::string>(*Stored(k)); };
  EXPECT_EQ(i("Scene"), 1);
  EXPECT_EQ(i("virusKill"), 17);
  EXPECT_EQ(i("deadCount"), 4);
  EXPECT_EQ(f("targetSwimLevel"), 2.0f);
  EXPECT_EQ(f("autoSpeed"), 12);
  EXPECT_EQ(f("feverBonus"), 13.5f);
  EXPECT_EQ(f("feverDuration"), 7.33f);
  EXPECT_EQ(f("tailPowerBonus"), 25.62f);
  EXPECT_EQ(f("swimPowerBonus"), 3.24f);
  EXPECT_EQ(i("tutorial"), 3);
  EXPECT_EQ(i("currentScore"), 391234560);
  EXPECT_EQ(i("myPoint"), 98765);
  EXPECT_EQ(i("swimAvailable"), 6);
  EXPECT_EQ(s("storeStatue"), "12,11,7,49,6");
  EXPECT_EQ(s("swimStoreStatue"), "4,3,2,1,0,0,0,0,0,0");
  EXPECT_EQ(s("dicStatue"), "1,2,0,0,1,0,0,0,0,0,0,0,0,0,3");
  EXPECT_EQ(i("playTime"), 3600);
  EXPECT_EQ(i("totalClick"), 250);
  EXPECT_EQ(t.data->size(), 18u);
  ExpectEveryKeyDescribed(*t.data);
}

TEST_F(SavedProgress, PlayTimeAddsThisLaunchRoundedToEven) {
  struct Case {
    int playTime;
    double fixedTime;
    int saved;
  } cases[] = {{100, 0.5, 100}, {100, 1.5, 102}, {7, 2.25, 9}, {0, 0.49, 0}, {0, 2.5, 2}, {50, 3.5001, 54}};
  for (const Case& c : cases) {
    tf->playTime = c.playTime;
    t.engine.clock.fixedTime = c.fixedTime;
    tf->SaveData();
    EXPECT_EQ(prefs().GetInt("playTime"), c.saved) << c.playTime << " + " << c.fixedTime;
    EXPECT_EQ(tf->playTime, c.playTime) << "the launch's start value stays";
  }
}

TEST_F(SavedProgress, TapsAccumulateOverSaves) {
  struct Case {
    bool hasStored;
    int stored, taps, saved;
  } cases[] = {
      {false, 0, 5, 5}, {true, 0, 5, 5}, {true, 5, 3, 8}, {true, 8, 0, 8}, {true, -4, 3, 3},
      {true, 1, 1, 2},
  };
  for (const Case& c : cases) {
    if (c.hasStored)
      prefs().SetInt("totalClick", c.stored);
    else
      prefs().DeleteKey("totalClick");
    tf->totalClick = c.taps;
    tf->SaveData();
    EXPECT_EQ(std::get<int>(*Stored("totalClick")), c.saved) << c.stored << " + " << c.taps;
    EXPECT_EQ(tf->totalClick, 0);
  }
  // Two saves in a row do not count the same taps twice.
  tf->totalClick = 4;
  tf->SaveData();
  tf->SaveData();
  EXPECT_EQ(prefs().GetInt("totalClick"), 6);
}

TEST_F(SavedProgress, DeleteStartsANewGameAndKeepsTheOtherKeys) {
  engine::Scene& s = t.scene();
  // A copy comes first in the object list: the template is kept by its mark, not its place.
  std::vector<engine::SceneObject*> copies;
  auto copy = [&] {
    copies.push_back(s.Create("enemy(Clone)"));
    copies.back()->tag = "enemy";
  };
  copy();
  auto* tmpl = s.Create("enemy");
  tmpl->tag = "enemy";
  tmpl->isTemplate = true;
  copy();
  copy();
  FillProgress(*tf);
  tf->SaveData();
  prefs().SetString("language", "ko");
  prefs().SetInt("Ending", 1);
  prefs().SetString("endingJustFinished", "true");
  prefs().Save();
  textFunc::mySpeed = 4;
  textFunc::myAutoSpeed = 3;
  textFunc::myMaxSpeed = 9;
  textFunc::dropValue = 0.5f;
  textFunc::currentSwimLevel = 6;
  textFunc::currentEnemyCount = 3;
  textFunc::feverPoint = 55;
  tf->feverCoolTime = 9;
  tf->totalClick = 12;

  tf->DeleteSaveData();

  auto& p = prefs();
  EXPECT_EQ(p.GetInt("Scene"), 0);
  EXPECT_EQ(p.GetFloat("targetSwimLevel"), 0);
  EXPECT_EQ(p.GetFloat("autoSpeed"), 0);
  EXPECT_EQ(p.GetFloat("feverBonus"), 10);
  EXPECT_EQ(p.GetFloat("feverDuration"), 5);
  EXPECT_EQ(p.GetFloat("tailPowerBonus"), 0);
  EXPECT_EQ(p.GetFloat("swimPowerBonus"), 1);
  EXPECT_EQ(p.GetInt("tutorial"), 0);
  const int start = p.GetInt("currentScore");
  EXPECT_GE(start, 390000000);
  EXPECT_LT(start, 400000000);
  EXPECT_EQ(start % 32, 0);
  EXPECT_EQ(p.GetInt("myPoint"), 0);
  EXPECT_EQ(p.GetInt("swimAvailable"), 1);
  EXPECT_EQ(p.GetString("storeStatue"), "0,0,0,0,0");
  EXPECT_EQ(p.GetString("swimStoreStatue"), "1,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(p.GetInt("playTime"), 0);
  EXPECT_EQ(p.GetInt("totalClick"), 0);
  EXPECT_EQ(p.GetInt("deadCount"), 0);
  EXPECT_EQ(p.GetInt("virusKill"), 0);
  // Not part of a race.
  EXPECT_EQ(p.GetString("dicStatue"), "1,2,0,0,1,0,0,0,0,0,0,0,0,0,3");
  EXPECT_EQ(p.GetString("language"), "ko");
  EXPECT_EQ(p.GetInt("Ending"), 1);
  EXPECT_EQ(p.GetString("endingJustFinished"), "true");
  // Written but not flushed: the file still holds the race in progress.
  EXPECT_TRUE(p.HasPendingChanges());
  EXPECT_EQ(std::get<int>(*Stored("Scene")), 1);

  // Memory is the new game, loaded back from the keys just written.
  EXPECT_EQ(textFunc::virusKill, 0);
  EXPECT_EQ(textFunc::deadCount, 0);
  EXPECT_EQ(textFunc::mySpeed, 0);
  EXPECT_EQ(textFunc::myAutoSpeed, 0);
  EXPECT_EQ(textFunc::myMaxSpeed, 0);
  EXPECT_EQ(textFunc::dropValue, 0.965f);
  EXPECT_EQ(textFunc::currentSwimLevel, 1);
  EXPECT_EQ(textFunc::currentEnemyCount, 0);
  EXPECT_EQ(textFunc::feverPoint, 0);
  EXPECT_EQ(tf->feverCoolTime, 1);
  EXPECT_EQ(tf->totalClick, 0);
  EXPECT_EQ(tf->playTime, 0);
  EXPECT_EQ(textFunc::currentScore, start);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(textFunc::feverBonus, 10);
  EXPECT_EQ(textFunc::swimAvailabe, 1);
  EXPECT_EQ(store::storeStatue, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Dictionary::dicStatue, (std::vector<int>{1, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
  // The crowd goes; the template stays to be copied again.
  EXPECT_FALSE(tmpl->destroyed());
  for (auto* c : copies) EXPECT_TRUE(c->destroyed());
  EXPECT_TRUE(Errors(t.engine.log).empty());

  // The next save flushes the new game.
  tf->SaveData();
  EXPECT_EQ(std::get<int>(*Stored("Scene")), 1);
  EXPECT_EQ(std::get<int>(*Stored("myPoint")), 0);
  EXPECT_EQ(std::get<std::string>(*Stored("storeStatue")), "0,0,0,0,0");
}

// One damaged key on top of a good save: LoadData repairs it with one error line naming the
// key, and the next save writes the repaired value.
TEST_F(SavedProgress, DamagedSavesAreRepairedOnLoad) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* key;
    engine::PrefValue stored;
    const char* error;  // nullptr: not damaged, no line
    const char* savedBack;  // list keys: what the next save writes
  } cases[] = {
      {"storeStatue", std::string("1,x"), "saved storeStatue is damaged (\"1,x\"); repaired to 1,0,0,0,0", "1,0,0,0,0"},
      {"storeStatue", std::string(""), "saved storeStatue is damaged (\"\"); repaired to 0,0,0,0,0", "0,0,0,0,0"},
      {"storeStatue", std::string("3,4"), "saved storeStatue is damaged (\"3,4\"); repaired to 3,4,0,0,0", "3,4,0,0,0"},
      {"storeStatue", std::string("99,20,-1,150,14"), "repaired to 29,19,0,149,14", "29,19,0,149,14"},
      {"storeStatue", 7, "saved storeStatue is damaged (\"\")", "0,0,0,0,0"},
      {"storeStatue", std::string("1,2,3,4,5,6"), nullptr, "1,2,3,4,5,6"},
      {"storeStatue", std::string(" 1, 2,3 ,4,5"), nullptr, "1,2,3,4,5"},
      {"swimStoreStatue", std::string(""), "saved swimStoreStatue is damaged (\"\"); repaired to 1,0,0,0,0,0,0,0,0,0",
       "1,0,0,0,0,0,0,0,0,0"},
      {"swimStoreStatue", std::string("2,3"), "repaired to 2,3,0,0,0,0,0,0,0,0", "2,3,0,0,0,0,0,0,0,0"},
      // The first style stays revealed whatever the list says.
      {"swimStoreStatue", std::string("x,4,5,-1,4,4,4,4,4,4"), "repaired to 1,4,0,0,4,4,4,4,4,4", "1,4,0,0,4,4,4,4,4,4"},
      {"swimStoreStatue", std::string("0,0,0,0,0,0,0,0,0,0"), "repaired to 1,0,0,0,0,0,0,0,0,0", "1,0,0,0,0,0,0,0,0,0"},
      {"swimStoreStatue", std::string("9,0,0"), "repaired to 1,0,0,0,0,0,0,0,0,0", "1,0,0,0,0,0,0,0,0,0"},
      {"swimStoreStatue", std::string("2,1,1,1,1,1,1,1,1,3,9"), nullptr, "2,1,1,1,1,1,1,1,1,3"},
      {"dicStatue", std::string("1,1"), "saved dicStatue is damaged (\"1,1\"); repaired to 1,1,0,0,0,0,0,0,0,0,0,0,0,0,0",
       "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0"},
      {"dicStatue", std::string("1,1,1,1,1,1,1,1,1,1,1,1,1,1,bad"), "repaired to 1,1,1,1,1,1,1,1,1,1,1,1,1,1,0",
       "1,1,1,1,1,1,1,1,1,1,1,1,1,1,0"},
      {"feverBonus", nan, "saved feverBonus is damaged (NaN); repaired to 10", nullptr},
      {"feverDuration", inf, "saved feverDuration is damaged (Infinity); repaired to 5", nullptr},
      {"swimPowerBonus", -inf, "saved swimPowerBonus is damaged (-Infinity); repaired to 1", nullptr},
      {"targetSwimLevel", nan, "saved targetSwimLevel is damaged (NaN); repaired to 0", nullptr},
      {"autoSpeed", inf, "saved autoSpeed is damaged (Infinity); repaired to 0", nullptr},
      {"tailPowerBonus", nan, "saved tailPowerBonus is damaged (NaN); repaired to 0", nullptr},
      // A level past the top (every kill during a fever used to add one for good).
      {"targetSwimLevel", 75.0f, "saved targetSwimLevel is damaged (75); repaired to 0", nullptr},
      {"targetSwimLevel", 1e6f, "saved targetSwimLevel is damaged (1000000); repaired to 0", nullptr},
      {"targetSwimLevel", 12.5f, "saved targetSwimLevel is damaged (12.5); repaired to 0", nullptr},
      {"targetSwimLevel", -0.5f, "saved targetSwimLevel is damaged (-0.5); repaired to 0", nullptr},
      {"targetSwimLevel", 14.0f, "saved targetSwimLevel is damaged (14); repaired to 0", nullptr},
      {"targetSwimLevel", -2.0f, "saved targetSwimLevel is damaged (-2); repaired to 0", nullptr},
      {"targetSwimLevel", 12.0f, nullptr, nullptr},
      {"targetSwimLevel", 0.0f, nullptr, nullptr},
      // The game's own values: a quit during a fever at the top level, and the first style
      // chosen during a fever.
      {"targetSwimLevel", 13.0f, nullptr, nullptr},
      {"targetSwimLevel", -1.0f, nullptr, nullptr},
      // An int saved as another type takes its new-game value with a line, instead of 0 in silence.
      {"swimAvailable", std::string("yes"), "saved swimAvailable is damaged (a text); repaired to 1", nullptr},
      {"virusKill", 2.5f, "saved virusKill is damaged (a decimal number); repaired to 0", nullptr},
      // Points the game never writes (an old save that wrapped): clamped to the nearest it does.
      {"myPoint", -5000, "saved myPoint is damaged (-5000); repaired to -128", nullptr},
      {"myPoint", -3, nullptr, nullptr},
      {"myPoint", 2147483647, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " case, error " << (c.error ? c.error : "none"));
    game::ResetClassFields();
    tf->loaded = true;
    FillProgress(*tf);
    tf->SaveData();
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) prefs().SetInt(c.key, v);
          if constexpr (std::is_same_v<T, float>) prefs().SetFloat(c.key, v);
          if constexpr (std::is_same_v<T, std::string>) prefs().SetString(c.key, v);
        },
        c.stored);
    t.engine.log.Clear();
    game::ResetClassFields();
    tf->LoadData();
    const std::vector<std::string> errors = Errors(t.engine.log);
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(std::string("saved ") + c.key + " is damaged"), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Everything else loaded as saved.
    if (std::string(c.key) == "myPoint") EXPECT_EQ(textFunc::myPoint, std::max(-128, std::get<int>(c.stored)));
    else EXPECT_EQ(textFunc::myPoint, 98765);
    EXPECT_EQ(textFunc::currentScore, 391234560);
    tf->SaveData();
    if (c.savedBack) {
      EXPECT_EQ(prefs().GetString(c.key), c.savedBack);
    }
    if (std::holds_alternative<float>(c.stored)) {
      const float v = prefs().GetFloat(c.key);
      EXPECT_TRUE(std::isfinite(v)) << v;
      EXPECT_EQ(textFunc::currentSwimLevel, textFunc::targetSwimLevel + 1);
    }
  }
  EXPECT_EQ(textFunc::feverBonus, 13.5f) << "untouched keys load as saved";
}

// The crowd and the view never pass their design maxima, whatever level was saved or set.
TEST_F(SavedProgress, LoadedLevelsKeepTheCrowdWithinItsMaximum) {
  for (float saved : {12.0f, 11.5f, 75.0f, 1e6f, 3.4e38f}) {
    SCOPED_TRACE(saved);
    prefs().SetFloat("targetSwimLevel", saved);
    tf->LoadData();
    EXPECT_LE(textFunc::targetSwimLevel, textFunc::maxSwimLevel);
    EXPECT_LE(textFunc::targetEnemyCount, textFunc::enemyCountMax);
    EXPECT_LE(textFunc::targetCamSize, textFunc::camSizeMax);
    EXPECT_LE(textFunc::enemyBoxHeight, textFunc::enemyBoxHeightMax);
    EXPECT_LE(tf->virusAddCount, textFunc::virusAddCountMax);
  }
  // A level set past the top (a fever on the top level, a script, NaN) maps to the top at most.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float level : {13.0f, 1e30f, std::numeric_limits<float>::infinity(), nan}) {
    SCOPED_TRACE(level);
    textFunc::currentSwimLevel = level;
    tf->updateCamera();
    EXPECT_LE(textFunc::targetEnemyCount, textFunc::enemyCountMax);
    EXPECT_LE(textFunc::targetChaScale, textFunc::chaScaleMax);
    EXPECT_GE(tf->virusPer, textFunc::virusPerMax);
  }
}

TEST_F(SavedProgress, KeysNeverWrittenReadAsANewGameWithoutComplaint) {
  // Only DeleteSaveData's keys: the trivia states have never been saved.
  Dictionary::dicStatue.assign(15, 4);
  tf->DeleteSaveData();
  EXPECT_EQ(Dictionary::dicStatue, std::vector<int>(15, 0));
  EXPECT_TRUE(Errors(t.engine.log).empty());
}

TEST_F(SavedProgress, SixStoreEntriesSurviveTheStoreAndTheNextSave) {
  FillProgress(*tf);
  tf->SaveData();
  prefs().SetString("storeStatue", "1,2,3,4,5,6");
  tf->LoadData();
  ASSERT_EQ(store::storeStatue.size(), 6u);
  auto* st = t.scene().Create("store")->AddComponent<store>();
  textFunc::myPoint = 1000000;
  st->UpdateText();
  st->Buyable();
  for (int k = 0; k < 5; ++k) st->BuyButtonCliced(k);
  tf->SaveData();
  EXPECT_EQ(prefs().GetString("storeStatue"), "2,3,4,5,6,6");
}

}  // namespace

namespace {

// The race check takes every position the game saves as a race: below 0 too, which the move to
// the final stage can save (overtakes between two checks at the top multiplier carry it past
// 0). Only positions no play can reach are damage.
TEST(SaveCheck, PositionsTheGameSavesAreARace) {
  std::vector<int> all(game::swimStore::kStyles, 4);
  EXPECT_LT(game::swimStore::MultiplierFor(all), static_cast<float>(game::textFunc::topSwimMultiplier));
  const int lowest = game::textFunc::lowestSavedPosition;
  struct Case {
    int position;
    engine::StoreVerdict verdict;
  } cases[] = {
      {395000000, engine::StoreVerdict::Race}, {20000, engine::StoreVerdict::Race},
      {0, engine::StoreVerdict::Race},         {-100000, engine::StoreVerdict::Race},
      {lowest, engine::StoreVerdict::Race},    {lowest - 1, engine::StoreVerdict::Damaged},
      {INT_MIN, engine::StoreVerdict::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    engine::PrefMap save = {{"Scene", 1}, {"currentScore", c.position}, {"myPoint", 5}};
    EXPECT_EQ(game::CheckSavedGame(save).verdict, c.verdict);
  }
  // No race, or one that cannot be read.
  EXPECT_EQ(game::CheckSavedGame({{"Scene", 0}, {"currentScore", INT_MIN}}).verdict, engine::StoreVerdict::Fresh);
  EXPECT_EQ(game::CheckSavedGame({{"Scene", 1}, {"currentScore", 5.0f}, {"myPoint", 5}}).verdict,
            engine::StoreVerdict::Damaged);
  EXPECT_EQ(game::CheckSavedGame({{"Scene", 1}, {"currentScore", 5}}).verdict, engine::StoreVerdict::Damaged);
}

}  // namespace
