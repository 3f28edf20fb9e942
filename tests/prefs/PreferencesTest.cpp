// Preferences (the typed in-memory view) over MemoryPrefsStorage and a recording storage,
// plus DefaultPrefsPath().
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "tests/support/FaultyPrefsStorage.h"

namespace engine {
namespace {

using ValueMap = std::map<std::string, PrefValue, std::less<>>;

// Records every call; can be told to fail.
struct RecordingStorage : PrefsStorage {
  struct Call {
    bool deleteAll;
    std::vector<std::string> removed;
    ValueMap changed;
  };
  ValueMap initial;
  bool failLoad = false;
  bool failCommit = false;
  int loads = 0;
  std::vector<Call>* calls;  // owned by the test (the storage moves into Preferences)
  explicit RecordingStorage(std::vector<Call>* c) : calls(c) {}
  bool Load(ValueMap& out) override {
    ++loads;
    if (failLoad) {
      Log::Error("recording storage: load failed");
      return false;
    }
    out = initial;
    return true;
  }
  bool Commit(bool deleteAll, const std::vector<std::string>& removed,
              const ValueMap& changed) override {
    calls->push_back({deleteAll, removed, changed});
    return !failCommit;
  }
  std::string Describe() const override { return "(recording)"; }
};

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_.echoErrors = false;
    Log::SetSink(&sink_);
  }
  void TearDown() override { Log::SetSink(nullptr); }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const LogLine& line : Log::Sink().Lines()) {
      if (line.level == LogLevel::Error) out.push_back(line.text);
    }
    return out;
  }

  std::shared_ptr<ValueMap> data_ = std::make_shared<ValueMap>();
  std::unique_ptr<Preferences> Open() {
    return std::make_unique<Preferences>(std::make_unique<MemoryPrefsStorage>(data_));
  }

  LogSink sink_;
};

// ---- typed reads ---------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::optional<PrefValue> stored;  // nullopt: the key is missing
  int intFallback;
  float floatFallback;
  const char* stringFallback;
  int wantInt;
  float wantFloat;
  const char* wantString;
};

TEST_F(PrefsTest, TypedReadsMissingKeysAndTypeMismatch) {
  // The fallback is used only when the key is missing; a key of another type reads as the zero
  // value of the type asked for.
  const ReadCase cases[] = {
      {"missing, default fallbacks", std::nullopt, 0, 0.0f, "", 0, 0.0f, ""},
      {"missing, given fallbacks", std::nullopt, 7, 2.5f, "dflt", 7, 2.5f, "dflt"},
      {"int", PrefValue{42}, 7, 2.5f, "dflt", 42, 0.0f, ""},
      {"negative int", PrefValue{-5}, 0, 0.0f, "", -5, 0.0f, ""},
      {"int zero", PrefValue{0}, 7, 2.5f, "dflt", 0, 0.0f, ""},
      {"float", PrefValue{0.965f}, 7, 2.5f, "dflt", 0, 0.965f, ""},
      {"float zero", PrefValue{0.0f}, 7, 2.5f, "dflt", 0, 0.0f, ""},
      {"text", PrefValue{std::string("hello")}, 7, 2.5f, "dflt", 0, 0.0f, "hello"},
      {"text that looks like a number", PrefValue{std::string("12")}, 7, 2.5f, "dflt", 0, 0.0f,
       "12"},
      {"empty text", PrefValue{std::string()}, 7, 2.5f, "dflt", 0, 0.0f, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto storage = std::make_unique<MemoryPrefsStorage>();
    if (c.stored) (*storage->data)["k"] = *c.stored;
    Preferences prefs(std::move(storage));
    EXPECT_EQ(prefs.HasKey("k"), c.stored.has_value());
    EXPECT_EQ(prefs.GetValue("k"), c.stored);
    EXPECT_EQ(prefs.GetInt("k", c.intFallback), c.wantInt);
    EXPECT_EQ(prefs.GetFloat("k", c.floatFallback), c.wantFloat);
    EXPECT_EQ(prefs.GetString("k", c.stringFallback), c.wantString);
  }
}

TEST_F(PrefsTest, DefaultArgumentsReadAsZero) {
  Preferences prefs(std::make_unique<MemoryPrefsStorage>());
  EXPECT_EQ(prefs.GetInt("nope"), 0);
  EXPECT_EQ(prefs.GetFloat("nope"), 0.0f);
  EXPECT_EQ(prefs.GetString("nope"), "");
  EXPECT_FALSE(prefs.HasKey("nope"));
  EXPECT_FALSE(prefs.GetValue("nope").has_value());
}

TEST_F(PrefsTest, SettingAnotherTypeReplacesTheValue) {
  Preferences prefs(std::make_unique<MemoryPrefsStorage>());
  prefs.SetInt("k", 3);
  prefs.SetString("k", "three");
  EXPECT_EQ(prefs.GetInt("k", 9), 0);
  EXPECT_EQ(prefs.GetString("k"), "three");
  prefs.SetFloat("k", 3.5f);
  EXPECT_EQ(prefs.GetString("k", "x"), "");
  EXPECT_EQ(prefs.GetFloat("k"), 3.5f);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(prefs.All().size(), 1u);
}

TEST_F(PrefsTest, AllIsSortedByKey) {
  Preferences prefs(std::make_unique<MemoryPrefsStorage>());
  prefs.SetInt("b", 2);
  prefs.SetInt("a", 1);
  prefs.SetInt("c", 3);
  std::vector<std::string> keys;
  for (const auto& [key, value] : prefs.All()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
}

// ---- pending changes and Save --------------------------------------------------------------

TEST_F(PrefsTest, OnlySavedChangesSurviveAReopen) {
  {
    auto prefs = Open();
    prefs->SetInt("saved", 1);
    prefs->SetString("name", "Hen");
    EXPECT_TRUE(prefs->HasPendingChanges());
    ASSERT_TRUE(prefs->Save());
    EXPECT_FALSE(prefs->HasPendingChanges());
    prefs->SetInt("unsaved", 2);
    prefs->SetInt("saved", 99);
    EXPECT_TRUE(prefs->HasPendingChanges());
  }  // dropped without Save
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("saved"), 1);
  EXPECT_EQ(prefs->GetString("name"), "Hen");
  EXPECT_FALSE(prefs->HasKey("unsaved"));
  EXPECT_FALSE(prefs->HasPendingChanges());
}

TEST_F(PrefsTest, SaveWithNothingPendingDoesNotTouchTheStorage) {
  std::vector<RecordingStorage::Call> calls;
  auto storage = std::make_unique<RecordingStorage>(&calls);
  storage->failCommit = true;  // would fail if it were called
  Preferences prefs(std::move(storage));
  EXPECT_TRUE(prefs.Save());
  EXPECT_TRUE(prefs.Save());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PrefsTest, SaveCommitsEverythingInOneCall) {
  std::vector<RecordingStorage::Call> calls;
  auto storage = std::make_unique<RecordingStorage>(&calls);
  storage->initial = {{"old", PrefValue{1}}, {"gone", PrefValue{2}}};
  Preferences prefs(std::move(storage));
  prefs.SetInt("a", 1);
  prefs.SetFloat("b", 0.5f);
  prefs.SetString("c", "x");
  prefs.DeleteKey("gone");
  ASSERT_TRUE(prefs.Save());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].deleteAll);
  EXPECT_EQ(calls[0].removed, std::vector<std::string>{"gone"});
  EXPECT_EQ(calls[0].changed,
            (ValueMap{{"a", PrefValue{1}}, {"b", PrefValue{0.5f}}, {"c", PrefValue{"x"}}}));
  // Nothing left: a second Save does not call the storage.
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PrefsTest, SetThenDeleteAndDeleteThenSet) {
  data_->emplace("a", PrefValue{1});
  data_->emplace("b", PrefValue{2});
  {
    auto prefs = Open();
    prefs->SetInt("a", 10);
    prefs->DeleteKey("a");  // set, then deleted: gone
    prefs->DeleteKey("b");
    prefs->SetInt("b", 20);  // deleted, then set: present
    prefs->SetInt("c", 3);
    prefs->DeleteKey("c");   // never stored: stays absent
    prefs->DeleteKey("never");
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_EQ(prefs->GetInt("b"), 20);
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_EQ(*data_, (ValueMap{{"b", PrefValue{20}}}));
}

TEST_F(PrefsTest, DeleteAllThenSave) {
  data_->emplace("a", PrefValue{1});
  data_->emplace("b", PrefValue{std::string("x")});
  {
    auto prefs = Open();
    prefs->DeleteAll();
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_TRUE(prefs->HasPendingChanges());
    EXPECT_EQ(data_->size(), 2u);  // not yet saved
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_TRUE(data_->empty());
  EXPECT_TRUE(Open()->All().empty());
}

TEST_F(PrefsTest, DeleteAllThenSetKeepsOnlyTheNewKeys) {
  data_->emplace("a", PrefValue{1});
  data_->emplace("b", PrefValue{2});
  {
    auto prefs = Open();
    prefs->DeleteAll();
    prefs->SetInt("b", 5);
    prefs->SetInt("c", 6);
    prefs->DeleteKey("c");
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_EQ(*data_, (ValueMap{{"b", PrefValue{5}}}));
}

TEST_F(PrefsTest, FailedSaveKeepsChangesPendingAndRetries) {
  data_->emplace("keep", PrefValue{1});
  data_->emplace("drop", PrefValue{2});
  auto storage = std::make_unique<FaultyPrefsStorage>(data_);
  FaultyPrefsStorage* raw = storage.get();
  Preferences prefs(std::move(storage));
  prefs.SetInt("new", 3);
  prefs.DeleteKey("drop");
  raw->failCommits = true;

  EXPECT_FALSE(prefs.Save());
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("(memory)"), std::string::npos) << errors[0];
  EXPECT_TRUE(prefs.HasPendingChanges());
  EXPECT_EQ(*data_, (ValueMap{{"keep", PrefValue{1}}, {"drop", PrefValue{2}}}));  // untouched
  EXPECT_EQ(prefs.GetInt("new"), 3);  // the view keeps the change

  EXPECT_FALSE(prefs.Save());  // still failing: still pending, logged again
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_TRUE(prefs.HasPendingChanges());

  raw->failCommits = false;
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.HasPendingChanges());
  EXPECT_EQ(*data_, (ValueMap{{"keep", PrefValue{1}}, {"new", PrefValue{3}}}));
}

// The storage finds its store damaged and starts an empty one: the save that notices, and one
// after a later fresh start, write everything the game holds.
TEST_F(PrefsTest, AfterTheStorageStartsFreshTheWholeViewIsWritten) {
  for (int i = 0; i < 10; ++i) (*data_)["k" + std::to_string(i)] = PrefValue{i};
  auto storage = std::make_unique<FaultyPrefsStorage>(data_);
  FaultyPrefsStorage* raw = storage.get();
  Preferences prefs(std::move(storage));
  prefs.SetInt("coins", 5);
  prefs.DeleteKey("k0");
  raw->startFreshOnCommit = true;  // found while this save commits
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(*data_, prefs.All());
  EXPECT_EQ(data_->size(), 10u);

  raw->startFreshOnCommit = true;
  raw->failCommits = true;  // and this time the save fails first
  prefs.SetInt("coins", 6);
  EXPECT_FALSE(prefs.Save());
  raw->failCommits = false;
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(*data_, prefs.All());
  prefs.SetInt("coins", 7);  // settled: only changes again
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(*data_, prefs.All());
}

TEST_F(PrefsTest, FailedDeleteAllIsRetried) {
  data_->emplace("a", PrefValue{1});
  auto storage = std::make_unique<FaultyPrefsStorage>(data_);
  FaultyPrefsStorage* raw = storage.get();
  Preferences prefs(std::move(storage));
  prefs.DeleteAll();
  raw->failCommits = true;
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(data_->size(), 1u);
  raw->failCommits = false;
  EXPECT_TRUE(prefs.Save());
  EXPECT_TRUE(data_->empty());
}

TEST_F(PrefsTest, FailedLoadStartsEmptyAndNeverWritesOverTheUnreadFile) {
  std::vector<RecordingStorage::Call> calls;
  auto storage = std::make_unique<RecordingStorage>(&calls);
  storage->initial = {{"a", PrefValue{1}}};
  storage->failLoad = true;
  Preferences prefs(std::move(storage));
  EXPECT_TRUE(prefs.All().empty());
  EXPECT_TRUE(prefs.readOnly());
  EXPECT_FALSE(prefs.HasPendingChanges());
  prefs.SetInt("b", 2);
  EXPECT_EQ(prefs.GetInt("b"), 2);  // the session still plays from memory
  EXPECT_FALSE(prefs.Save());       // and says it did not save
  EXPECT_TRUE(calls.empty());       // a fresh game never replaces what could not be read
  EXPECT_TRUE(prefs.HasPendingChanges());
}

TEST_F(PrefsTest, ALoadThatFailsBrieflyIsRetried) {
  (*data_)["Scene"] = PrefValue{1};
  auto storage = std::make_unique<FaultyPrefsStorage>(data_);
  storage->failLoads = 2;  // e.g. another program held the file locked for a moment
  Preferences prefs(std::move(storage));
  EXPECT_FALSE(prefs.readOnly());
  EXPECT_EQ(prefs.GetInt("Scene"), 1);
  prefs.SetInt("Scene", 0);
  EXPECT_TRUE(prefs.Save());
}

TEST_F(PrefsTest, MemoryStorageDefaultsAndSharing) {
  MemoryPrefsStorage own;
  ASSERT_NE(own.data, nullptr);
  EXPECT_EQ(own.Describe(), "(memory)");
  MemoryPrefsStorage fromNull(nullptr);
  ASSERT_NE(fromNull.data, nullptr);

  MemoryPrefsStorage a(data_);
  FaultyPrefsStorage b(data_);
  ASSERT_TRUE(a.Commit(false, {}, {{"x", PrefValue{1}}}));
  ValueMap loaded;
  ASSERT_TRUE(b.Load(loaded));
  EXPECT_EQ(loaded, (ValueMap{{"x", PrefValue{1}}}));
  b.failCommits = true;
  EXPECT_FALSE(b.Commit(true, {}, {}));
  EXPECT_EQ(data_->size(), 1u);
}

TEST_F(PrefsTest, FloatsAreKeptAsGiven) {
  Preferences prefs(std::make_unique<MemoryPrefsStorage>(data_));
  prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("negzero", -0.0f);
  ASSERT_TRUE(prefs.Save());
  Preferences again(std::make_unique<MemoryPrefsStorage>(data_));
  EXPECT_TRUE(std::isnan(again.GetFloat("nan", 1.0f)));
  EXPECT_TRUE(std::signbit(again.GetFloat("negzero", 1.0f)));
}

// ---- DefaultPrefsPath ----------------------------------------------------------------------

class PrefsPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Remember("XDG_DATA_HOME", xdg_);
    Remember("HOME", home_);
  }
  void TearDown() override {
    Restore("XDG_DATA_HOME", xdg_);
    Restore("HOME", home_);
  }
  static void Remember(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> xdg_, home_;
};

TEST_F(PrefsPathTest, DefaultPrefsPathFollowsXdgThenHome) {
  setenv("HOME", "/home/hen", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "/data/xdg/eggrace/prefs.sqlite3");
  setenv("XDG_DATA_HOME", "/data/xdg/", 1);
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "/data/xdg/eggrace/prefs.sqlite3");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "/home/hen/.local/share/eggrace/prefs.sqlite3");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "/home/hen/.local/share/eggrace/prefs.sqlite3");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "/home/hen/.local/share/eggrace/prefs.sqlite3");
  unsetenv("HOME");
  EXPECT_EQ(DefaultPrefsPath("eggrace"), "./eggrace-prefs.sqlite3");
  setenv("HOME", "/home/hen", 1);
  EXPECT_EQ(DefaultPrefsPath("other"), "/home/hen/.local/share/other/prefs.sqlite3");
  EXPECT_EQ(DefaultPrefsPath(""), "/home/hen/.local/share/prefs.sqlite3");
}

}  // namespace
}  // namespace engine
