// SqlitePrefsStorage: files in a fresh temp dir per test (mkdtemp under /tmp).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/PrefsLock.h"
#include "platform/prefs/SqlitePrefsStorage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ValueMap = std::map<std::string, PrefValue, std::less<>>;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares a file's bytes without printing them (they are binary and large).
::testing::AssertionResult HasBytes(const std::string& path, const std::string& want) {
  if (!fs::exists(path)) return ::testing::AssertionFailure() << path << " does not exist";
  std::string got = ReadBytes(path);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " has " << got.size() << " bytes that differ from "
                                       << "the expected " << want.size() << " bytes";
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

// Runs SQL on the file through a raw handle (the test's own view of the file).
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
  sqlite3_free(err);
  sqlite3_close(db);
}

int64_t RawCount(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      n = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return n;
}

std::string RawText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out = "(error)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS, optionally followed by -N.
bool IsCorruptName(const std::string& name) {
  const std::string prefix = "prefs.sqlite3.corrupt-";
  if (name.rfind(prefix, 0) != 0) return false;
  std::string rest = name.substr(prefix.size());
  auto digits = [](const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (rest.size() < 15 || !digits(rest.substr(0, 8)) || rest[8] != '-' ||
      !digits(rest.substr(9, 6))) {
    return false;
  }
  rest = rest.substr(15);
  return rest.empty() || (rest[0] == '-' && digits(rest.substr(1)));
}

class SqlitePrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/eggrace-prefs-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/prefs.sqlite3";
    sink_.Clear();
    sink_.echoErrors = false;
    Log::SetSink(&sink_);
  }
  void TearDown() override {
    Log::SetSink(nullptr);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  std::unique_ptr<Preferences> Open(int busyTimeoutMs = 2000) {
    auto storage = std::make_unique<SqlitePrefsStorage>(path_);
    storage->busyTimeoutMs = busyTimeoutMs;
    return std::make_unique<Preferences>(std::move(storage));
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const LogLine& line : Log::Sink().Lines()) {
      if (line.level == LogLevel::Error) out.push_back(line.text);
    }
    return out;
  }

  // Files in the temp dir whose name starts with prefs.sqlite3.corrupt-.
  std::vector<std::string> CorruptFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0) out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Writes a good store with some keys and closes it (WAL checkpointed into the main file).
  void MakeGoodStore(int keys, size_t textSize = 8) {
    auto prefs = Open();
    for (int i = 0; i < keys; ++i) {
      prefs->SetString("key" + std::to_string(i), std::string(textSize, 'a' + i % 26));
    }
    prefs->SetInt("coins", 12);
    ASSERT_TRUE(prefs->Save());
  }

  // The damaged file at path_ is moved aside: one error line naming both files, the moved
  // file holds the original bytes, and a fresh empty store works at path_.
  void ExpectMovedAside(const std::string& originalBytes, const char* reasonPart = nullptr) {
    auto prefs = Open();
    EXPECT_TRUE(prefs->All().empty());

    std::vector<std::string> corrupt = CorruptFiles();
    std::vector<std::string> moved;
    for (const std::string& f : corrupt) {
      if (f.size() < 4 || (f.substr(f.size() - 4) != "-wal" && f.substr(f.size() - 4) != "-shm"))
        moved.push_back(f);
    }
    ASSERT_EQ(moved.size(), 1u);
    const std::string& target = moved[0];
    EXPECT_TRUE(IsCorruptName(fs::path(target).filename().string())) << target;
    EXPECT_TRUE(HasBytes(target, originalBytes)) << "the user's file must keep its bytes";

    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::string& line = errors[0];
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find("preferences file " + path_ + " is unreadable"), std::string::npos)
        << line;
    EXPECT_NE(line.find("moved it to " + target), std::string::npos) << line;
    EXPECT_NE(line.find("started fresh"), std::string::npos) << line;
    if (reasonPart) {
      EXPECT_NE(line.find(reasonPart), std::string::npos) << line;
    }

    // The game continues: a fresh store at the same path.
    prefs->SetInt("after", 5);
    ASSERT_TRUE(prefs->Save());
    prefs.reset();
    EXPECT_EQ(Open()->GetInt("after"), 5);
    EXPECT_TRUE(HasBytes(target, originalBytes));
    EXPECT_EQ(Errors().size(), 1u);
  }

  std::string dir_, path_;
  LogSink sink_;
};

// ---- round trips ---------------------------------------------------------------------------

TEST_F(SqlitePrefsTest, NewFileInMissingFolders) {
  path_ = dir_ + "/a/b/c/prefs.sqlite3";
  auto prefs = Open();
  EXPECT_TRUE(prefs->All().empty());
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SqlitePrefsTest, OnlySavedChangesSurviveAReopen) {
  {
    auto prefs = Open();
    prefs->SetInt("coins", 12);
    prefs->SetFloat("volume", 0.5f);
    prefs->SetString("name", "Hen");
    ASSERT_TRUE(prefs->Save());
    prefs->SetInt("coins", 99);
    prefs->SetInt("unsaved", 1);
    prefs->DeleteKey("name");
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->All(), (ValueMap{{"coins", PrefValue{12}},
                                    {"name", PrefValue{std::string("Hen")}},
                                    {"volume", PrefValue{0.5f}}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SqlitePrefsTest, TypesAndMismatchAfterReopen) {
  {
    auto prefs = Open();
    prefs->SetInt("i", -7);
    prefs->SetFloat("f", 2.25f);
    prefs->SetString("s", "text");
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("i", 1), -7);
  EXPECT_EQ(prefs->GetFloat("i", 1.0f), 0.0f);
  EXPECT_EQ(prefs->GetString("i", "x"), "");
  EXPECT_EQ(prefs->GetFloat("f", 1.0f), 2.25f);
  EXPECT_EQ(prefs->GetInt("f", 1), 0);
  EXPECT_EQ(prefs->GetString("s", "x"), "text");
  EXPECT_EQ(prefs->GetInt("s", 1), 0);
  EXPECT_EQ(prefs->GetInt("missing", 3), 3);
}

TEST_F(SqlitePrefsTest, IntExtremes) {
  {
    auto prefs = Open();
    prefs->SetInt("min", INT_MIN);
    prefs->SetInt("max", INT_MAX);
    prefs->SetInt("zero", 0);
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("min"), INT_MIN);
  EXPECT_EQ(prefs->GetInt("max"), INT_MAX);
  EXPECT_EQ(prefs->GetInt("zero", 5), 0);
}

// Floats are stored as given (their 32-bit pattern): every value comes back bit for bit,
// NaN (with its payload), infinities, -0.0 and denormals included.
TEST_F(SqlitePrefsTest, FloatsRoundTripBitForBit) {
  const std::vector<float> values = {
      0.965f,
      0.1f,
      -1.5f,
      0.0f,
      -0.0f,
      1.0f / 3.0f,
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::epsilon(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(),
      std::bit_cast<float>(uint32_t{0xffc01234}),  // a negative NaN with a payload
      16777217.0f,
  };
  {
    auto prefs = Open();
    for (size_t i = 0; i < values.size(); ++i) prefs->SetFloat("f" + std::to_string(i), values[i]);
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    auto v = prefs->GetValue("f" + std::to_string(i));
    ASSERT_TRUE(v.has_value());
    ASSERT_TRUE(std::holds_alternative<float>(*v));
    EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(*v)), std::bit_cast<uint32_t>(values[i]));
  }
  EXPECT_EQ(prefs->GetFloat("f0"), 0.965f);
}

TEST_F(SqlitePrefsTest, SqlLookingKeysAndValuesArePlainText) {
  const std::vector<std::string> texts = {
      "'); DROP TABLE prefs;--",
      "\"; DELETE FROM prefs; --",
      "'",
      "''",
      "\"",
      "a'b\"c`d",
      "?1",
      ":key",
      "%s%n",
      "Robert'); DROP TABLE Students;--",
      "Grüße, 鶏の卵 🥚",
      "",
      "line\nbreak\ttab",
      std::string("nul\0inside", 10),
      std::string(5000, 'x'),
  };
  {
    auto prefs = Open();
    for (size_t i = 0; i < texts.size(); ++i) {
      prefs->SetString(texts[i], texts[(i + 1) % texts.size()]);  // as key and as value
    }
    ASSERT_TRUE(prefs->Save());
  }
  auto prefs = Open();
  ASSERT_EQ(prefs->All().size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(prefs->HasKey(texts[i]));
    EXPECT_EQ(prefs->GetString(texts[i], "missing"), texts[(i + 1) % texts.size()]);
  }
  EXPECT_EQ(RawCount(path_, "SELECT count(*) FROM prefs"), static_cast<int64_t>(texts.size()));

  // Deleting by such keys removes exactly those rows.
  prefs->DeleteKey("'); DROP TABLE prefs;--");
  prefs->DeleteKey("");
  ASSERT_TRUE(prefs->Save());
  prefs = Open();
  EXPECT_EQ(prefs->All().size(), texts.size() - 2);
  EXPECT_FALSE(prefs->HasKey(""));
  EXPECT_TRUE(prefs->HasKey("'"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SqlitePrefsTest, DeleteKeyAndDeleteAllThenSave) {
  {
    auto prefs = Open();
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    prefs->SetInt("c", 3);
    ASSERT_TRUE(prefs->Save());
    prefs->DeleteKey("b");
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_EQ(Open()->All(), (ValueMap{{"a", PrefValue{1}}, {"c", PrefValue{3}}}));
  {
    auto prefs = Open();
    prefs->DeleteAll();
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_TRUE(Open()->All().empty());
  {
    auto prefs = Open();
    prefs->SetInt("old", 1);
    ASSERT_TRUE(prefs->Save());
    prefs->DeleteAll();
    prefs->SetInt("new", 2);
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_EQ(Open()->All(), (ValueMap{{"new", PrefValue{2}}}));
}

// A commit that fails half way writes nothing (a trigger in the file aborts one insert).
TEST_F(SqlitePrefsTest, CommitIsAllOrNothing) {
  {
    auto prefs = Open();
    prefs->SetInt("a", 1);
    prefs->SetInt("z", 26);
    ASSERT_TRUE(prefs->Save());
  }
  RawExec(path_,
          "CREATE TRIGGER boom BEFORE INSERT ON prefs WHEN NEW.key = 'm' "
          "BEGIN SELECT RAISE(ABORT, 'boom'); END");
  auto prefs = Open();
  prefs->DeleteKey("z");
  prefs->SetInt("a", 100);
  prefs->SetInt("b", 2);
  prefs->SetInt("m", 13);  // the trigger aborts this one
  prefs->SetInt("y", 25);
  EXPECT_FALSE(prefs->Save());
  EXPECT_TRUE(prefs->HasPendingChanges());
  std::vector<std::string> errors = Errors();
  ASSERT_FALSE(errors.empty());
  for (const std::string& e : errors) EXPECT_NE(e.find(path_), std::string::npos) << e;
  EXPECT_EQ(Open()->All(), (ValueMap{{"a", PrefValue{1}}, {"z", PrefValue{26}}}));

  RawExec(path_, "DROP TRIGGER boom");
  EXPECT_TRUE(prefs->Save());  // the retry writes everything
  EXPECT_EQ(Open()->All(), (ValueMap{{"a", PrefValue{100}},
                                     {"b", PrefValue{2}},
                                     {"m", PrefValue{13}},
                                     {"y", PrefValue{25}}}));
}

TEST_F(SqlitePrefsTest, UsesWal) {
  MakeGoodStore(1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// ---- a second instance on the same file ----------------------------------------------------

TEST_F(SqlitePrefsTest, LockedFileFailsThenRetries) {
  MakeGoodStore(2);
  auto prefs = Open(/*busyTimeoutMs=*/100);
  EXPECT_EQ(prefs->GetInt("coins"), 12);

  // Another process holds a write transaction open.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs(key, type, ival) "
                         "VALUES('other', 1, 7)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);

  prefs->SetInt("coins", 13);
  prefs->DeleteKey("key0");
  EXPECT_FALSE(prefs->Save());
  EXPECT_TRUE(prefs->HasPendingChanges());
  EXPECT_EQ(prefs->GetInt("coins"), 13);
  std::vector<std::string> errors = Errors();
  ASSERT_FALSE(errors.empty());
  for (const std::string& e : errors) EXPECT_NE(e.find(path_), std::string::npos) << e;
  EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
  EXPECT_FALSE(prefs->Save());  // still locked: still pending

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_close(other), SQLITE_OK);

  EXPECT_TRUE(prefs->Save());
  EXPECT_FALSE(prefs->HasPendingChanges());
  prefs.reset();
  auto again = Open();
  EXPECT_EQ(again->GetInt("coins"), 13);
  EXPECT_FALSE(again->HasKey("key0"));
  EXPECT_EQ(again->GetInt("other"), 7);  // the other writer's row is intact
  EXPECT_TRUE(again->HasKey("key1"));
  EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(SqlitePrefsTest, TwoInstancesOnOneFile) {
  auto first = Open();
  auto second = Open();
  first->SetInt("a", 1);
  second->SetInt("b", 2);
  EXPECT_TRUE(first->Save());
  EXPECT_TRUE(second->Save());
  first->SetInt("c", 3);
  EXPECT_TRUE(first->Save());
  first.reset();
  second.reset();
  EXPECT_EQ(Open()->All(),
            (ValueMap{{"a", PrefValue{1}}, {"b", PrefValue{2}}, {"c", PrefValue{3}}}));
  EXPECT_EQ(RawText(path_, "PRAGMA quick_check"), "ok");
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(CorruptFiles().empty());
}

// Real processes writing the same file at once: the file stays intact and ends up holding every
// process's last save. A save that loses the lock to another process fails and is retried by
// the next one, as in the game; how often that happens depends on the machine, so only the end
// state is checked.
TEST_F(SqlitePrefsTest, ConcurrentProcessesDoNotDamageTheFile) {
  MakeGoodStore(1);
  constexpr int kProcesses = 3;
  constexpr int kSaves = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool saved = false;
      {
        Preferences prefs(std::make_unique<SqlitePrefsStorage>(path_));
        for (int j = 0; j < kSaves; ++j) {
          prefs.SetInt("p" + std::to_string(p) + "-" + std::to_string(j), j);
          prefs.SetInt("shared", p);
          prefs.Save();
        }
        // The others finish too, so the lock comes free; the bound only stops a broken store.
        for (int tries = 0; tries < 1000 && !saved; ++tries) saved = prefs.Save();
        saved = saved && !prefs.HasPendingChanges() && !prefs.readOnly();
      }
      _exit(saved ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer process never saved";
  }
  auto prefs = Open();
  for (int p = 0; p < kProcesses; ++p) {
    for (int j = 0; j < kSaves; ++j) {
      EXPECT_EQ(prefs->GetInt("p" + std::to_string(p) + "-" + std::to_string(j), -1), j);
    }
  }
  EXPECT_EQ(prefs->GetInt("coins"), 12);
  EXPECT_EQ(prefs->All().size(), 3u + kProcesses * kSaves) << "nothing else was written";
  ASSERT_TRUE(prefs->HasKey("shared"));
  EXPECT_GE(prefs->GetInt("shared", -1), 0);
  EXPECT_LT(prefs->GetInt("shared", -1), kProcesses);
  EXPECT_EQ(RawText(path_, "PRAGMA quick_check"), "ok");
  EXPECT_TRUE(CorruptFiles().empty());
  EXPECT_TRUE(Errors().empty());
}

// ---- damaged files
// Each leaves exactly one error line, the original bytes in PATH.corrupt-TIMESTAMP, and a
// fresh store at PATH. -------------------------------------------------------------------------

TEST_F(SqlitePrefsTest, GarbageFileIsMovedAside) {
  std::string garbage = RandomBytes(8192, 1);
  WriteBytes(path_, garbage);
  ExpectMovedAside(garbage, "not a database");
}

TEST_F(SqlitePrefsTest, ShortGarbageFileIsMovedAside) {
  WriteBytes(path_, "hello");
  ExpectMovedAside("hello");
}

TEST_F(SqlitePrefsTest, TextFileIsMovedAside) {
  std::string text = "coins=12\nvolume=0.5\n";
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  WriteBytes(path_, text);
  ExpectMovedAside(text);
}

TEST_F(SqlitePrefsTest, TruncatedDatabaseIsMovedAside) {
  MakeGoodStore(300, 200);  // many pages
  ASSERT_FALSE(fs::exists(path_ + "-wal"));
  std::string bytes = ReadBytes(path_);
  ASSERT_GT(bytes.size(), 8 * 4096u);
  std::string truncated = bytes.substr(0, bytes.size() / 2);
  WriteBytes(path_, truncated);
  ExpectMovedAside(truncated);
}

TEST_F(SqlitePrefsTest, DatabaseCutInsideItsHeaderIsMovedAside) {
  MakeGoodStore(3);
  std::string cut = ReadBytes(path_).substr(0, 50);
  WriteBytes(path_, cut);
  ExpectMovedAside(cut);
}

TEST_F(SqlitePrefsTest, DatabaseFailingQuickCheckIsMovedAside) {
  MakeGoodStore(300, 200);
  std::string bytes = ReadBytes(path_);
  ASSERT_GT(bytes.size(), 8 * 4096u);
  // Scribble over the middle of the file (b-tree pages), keeping the header intact.
  std::string damaged = bytes;
  std::string noise = RandomBytes(4096 * 3, 7);
  damaged.replace(4096 * 3, noise.size(), noise);
  WriteBytes(path_, damaged);
  ExpectMovedAside(damaged);
}

TEST_F(SqlitePrefsTest, DatabaseWithoutPrefsTableIsMovedAside) {
  RawExec(path_, "CREATE TABLE scores(name TEXT, points INTEGER); "
                 "INSERT INTO scores VALUES('hen', 3)");
  std::string bytes = ReadBytes(path_);
  ExpectMovedAside(bytes, "no prefs table");
}

TEST_F(SqlitePrefsTest, MalformedPrefsTableIsMovedAside) {
  RawExec(path_, "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a','b')");
  std::string bytes = ReadBytes(path_);
  ExpectMovedAside(bytes, "malformed");
}

// Damage the quick check does not see, and a file of a format this build cannot read.
TEST_F(SqlitePrefsTest, DamageTheQuickCheckMissesIsMovedAside) {
  // Swaps the first occurrences of two equally long texts in the file's bytes.
  auto swapBytes = [](std::string& bytes, const std::string& a, const std::string& b) {
    size_t i = bytes.find(a), j = bytes.find(b);
    ASSERT_NE(i, std::string::npos);
    ASSERT_NE(j, std::string::npos);
    bytes.replace(i, b.size(), b);
    bytes.replace(j, a.size(), a);
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* reason;
  } cases[] = {
      {"keys out of order",
       [&](const std::string& path) {
         std::string bytes = ReadBytes(path);
         swapBytes(bytes, "key1", "key2");
         WriteBytes(path, bytes);
         ASSERT_EQ(RawText(path, "PRAGMA quick_check"), "ok") << "the damage the quick check misses";
       },
       "PRIMARY KEY order"},
      {"a key stored twice (a save after the order broke)",
       [&](const std::string& path) {
         std::string bytes = ReadBytes(path);
         swapBytes(bytes, "key1", "key2");
         WriteBytes(path, bytes);
         RawExec(path, "PRAGMA journal_mode=DELETE; "
                       "INSERT OR REPLACE INTO prefs(key, type, ival) VALUES('key1', 1, 99)");
         ASSERT_EQ(RawCount(path, "SELECT count(*) FROM prefs WHERE key || '' = 'key1'"), 2);
       },
       nullptr},
      {"an unsupported file format",
       [&](const std::string& path) {
         std::string bytes = ReadBytes(path);
         bytes[44] = bytes[45] = bytes[46] = 0;
         bytes[47] = 9;  // schema format number 9: no SQLite reads it
         WriteBytes(path, bytes);
       },
       "unsupported file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeGoodStore(3);
    ASSERT_FALSE(fs::exists(path_ + "-wal"));
    c.damage(path_);
    if (HasFatalFailure()) return;
    ExpectMovedAside(ReadBytes(path_), c.reason);
    if (HasFatalFailure()) return;
  }
}

// A row this code never writes is dropped alone, with one error line naming its key; the other
// keys load, and the row is gone from the file (no line at the next launch).
TEST_F(SqlitePrefsTest, StrayRowsAreDroppedAndTheRestKept) {
  struct Case {
    const char* row;
    const char* error;
  } cases[] = {
      {"INSERT INTO prefs(key, type, ival) VALUES('weird', 9, 1)", "key 'weird' has an unknown type"},
      {"INSERT INTO prefs(key, type, sval) VALUES('t', 3, NULL)", "the value of key 't' is malformed"},
      {"INSERT INTO prefs(key, type, ival) VALUES('big', 1, 4294967296)", "key 'big' is malformed"},
      {"INSERT INTO prefs(key, type, sval) VALUES('i', 1, 'seven')", "key 'i' is malformed"},
      {"INSERT INTO prefs(key, type, fval) VALUES('f', 2, 0.5)", "key 'f' is malformed"},
      {"INSERT INTO prefs(key, type, ival) VALUES('neg', 2, -1)", "key 'neg' is malformed"},
      {"INSERT INTO prefs(key, type, ival) VALUES('tt', 'int', 1)", "key 'tt' has an unknown type"},
      {"INSERT INTO prefs(key, type, ival) VALUES(x'00ff', 1, 1)", "a row without a text key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    MakeGoodStore(2);
    RawExec(path_, std::string("PRAGMA journal_mode=DELETE; ") + c.row);
    ASSERT_EQ(RawCount(path_, "SELECT count(*) FROM prefs"), 4);
    {
      auto prefs = Open();
      EXPECT_EQ(prefs->All().size(), 3u);
      EXPECT_EQ(prefs->GetInt("coins"), 12);
      EXPECT_EQ(prefs->GetString("key1"), std::string(8, 'b'));
      std::vector<std::string> errors = Errors();
      ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(path_), std::string::npos) << errors[0];
      EXPECT_TRUE(CorruptFiles().empty());
      prefs->SetInt("coins", 13);
      EXPECT_TRUE(prefs->Save());
    }
    EXPECT_EQ(RawCount(path_, "SELECT count(*) FROM prefs"), 3);
    EXPECT_EQ(Open()->GetInt("coins"), 13);
    EXPECT_EQ(Errors().size(), 1u) << "the row is gone: no line at the next launch";
  }
}

TEST_F(SqlitePrefsTest, CompanionFilesMoveWithTheFile) {
  std::string garbage = RandomBytes(4096, 3);
  std::string wal = RandomBytes(1000, 4);
  std::string shm = RandomBytes(32768, 5);
  WriteBytes(path_, garbage);
  WriteBytes(path_ + "-wal", wal);
  WriteBytes(path_ + "-shm", shm);
  ExpectMovedAside(garbage);
  std::vector<std::string> corrupt = CorruptFiles();
  ASSERT_EQ(corrupt.size(), 3u);
  EXPECT_TRUE(HasBytes(corrupt[0], garbage));
  EXPECT_TRUE(HasBytes(corrupt[0] + "-shm", shm));
  EXPECT_TRUE(HasBytes(corrupt[0] + "-wal", wal));
}

std::string StampAt(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

TEST_F(SqlitePrefsTest, ExistingCorruptNameGetsACounter) {
  // Occupy the names for the next few seconds, so the move must pick a suffixed name.
  std::time_t now = std::time(nullptr);
  std::vector<std::string> placeholders;
  for (int i = 0; i < 5; ++i) {
    std::string name = path_ + ".corrupt-" + StampAt(now + i);
    WriteBytes(name, "placeholder");
    placeholders.push_back(name);
  }
  std::string garbage = RandomBytes(3000, 9);
  WriteBytes(path_, garbage);
  auto prefs = Open();
  EXPECT_TRUE(prefs->All().empty());
  for (const std::string& p : placeholders) EXPECT_TRUE(HasBytes(p, "placeholder"));
  int found = 0;
  for (const std::string& f : CorruptFiles()) {
    if (f.size() > 2 && f.substr(f.size() - 2) == "-1") {
      ++found;
      EXPECT_TRUE(HasBytes(f, garbage));
    }
  }
  EXPECT_EQ(found, 1);
  ASSERT_EQ(Errors().size(), 1u);
}

TEST_F(SqlitePrefsTest, DamagedTwiceKeepsBothCopies) {
  std::string first = RandomBytes(2000, 11);
  WriteBytes(path_, first);
  Open();
  std::string second = RandomBytes(2000, 12);
  WriteBytes(path_, second);
  Open();
  std::vector<std::string> corrupt = CorruptFiles();
  ASSERT_EQ(corrupt.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(corrupt[0]), ReadBytes(corrupt[1])};
  EXPECT_NE(std::find(contents.begin(), contents.end(), first), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), second), contents.end());
  EXPECT_EQ(Errors().size(), 2u);
}

// The file is damaged while the game runs: the storage moves it aside and starts fresh, and the
// next save writes everything the game holds, not just what changed since the last save.
TEST_F(SqlitePrefsTest, FileDamagedWhileRunningKeepsTheWholeGame) {
  MakeGoodStore(300, 200);  // many pages, checkpointed into the file
  auto prefs = Open();
  prefs->SetString("name", "hen");
  ASSERT_TRUE(prefs->Save());
  // Scribble over the b-tree pages behind the running game's back.
  std::string bytes = ReadBytes(path_);
  std::string garbage = bytes;
  std::string noise = RandomBytes(bytes.size() - 4096 * 2, 21);
  garbage.replace(4096 * 2, noise.size(), noise);
  WriteBytes(path_, garbage);
  // Another program touches the header only, so the game's connection rereads the pages.
  RawExec(path_, "PRAGMA user_version = 7");
  prefs->SetInt("coins", 99);
  prefs->DeleteKey("key3");
  // A save may fail once while the damage is found; the game keeps saving as it does.
  bool saved = false;
  for (int i = 0; i < 3 && !saved; ++i) saved = prefs->Save();
  ASSERT_TRUE(saved);
  EXPECT_FALSE(prefs->HasPendingChanges());
  ValueMap expected = prefs->All();
  prefs.reset();
  EXPECT_EQ(Open()->All(), expected);
  EXPECT_EQ(expected.size(), 301u);
  EXPECT_EQ(CorruptFiles().size(), 1u) << "the damaged file is kept aside";
}

// ---- a folder that cannot be created -------------------------------------------------------

TEST_F(SqlitePrefsTest, UnusablePathLogsAndKeepsChangesPending) {
  WriteBytes(dir_ + "/afile", "x");
  path_ = dir_ + "/afile/sub/prefs.sqlite3";  // a folder under a regular file
  auto prefs = Open();
  EXPECT_TRUE(prefs->All().empty());
  EXPECT_FALSE(Errors().empty());
  prefs->SetInt("a", 1);
  EXPECT_FALSE(prefs->Save());
  EXPECT_TRUE(prefs->HasPendingChanges());
  for (const std::string& e : Errors()) EXPECT_NE(e.find(path_), std::string::npos) << e;
  EXPECT_TRUE(HasBytes(dir_ + "/afile", "x"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Backups: which copies the rotation keeps and which one a damaged store gets back. The game's
// judgement is replaced by a small one: "race" 1 is a race, "bad" is a store it calls damaged.
class BackupTest : public SqlitePrefsTest {
 protected:
  static StoreReport Judge(const PrefMap& v) {
    StoreReport r;
    if (v.count("bad")) r.verdict = StoreVerdict::Damaged, r.why = "bad values";
    else if (auto it = v.find("race"); it != v.end() && std::get<int>(it->second) == 1) r.verdict = StoreVerdict::Race;
    return r;
  }
  std::unique_ptr<SqlitePrefsStorage> Storage() {
    auto s = std::make_unique<SqlitePrefsStorage>(path_);
    s->check = Judge;
    return s;
  }
  // Saves a store with `mark` (a race or not) and backs it up as a launch does.
  SqlitePrefsStorage::BackupResult Launch(int mark, bool race) {
    {
      Preferences p(Storage());
      p.SetInt("mark", mark);
      p.SetInt("race", race ? 1 : 0);
      EXPECT_TRUE(p.Save());
    }
    auto s = Storage();
    PrefMap loaded;
    EXPECT_TRUE(s->Load(loaded));
    std::string why;
    auto r = s->BackUp(&why);
    EXPECT_NE(r, SqlitePrefsStorage::BackupResult::Failed) << why;
    return r;
  }
  int64_t Mark(int n) { return RawCount(SqlitePrefsStorage::BackupPath(path_, n), "SELECT ival FROM prefs WHERE key = 'mark'"); }
  void Age(int n, int days) {
    const std::string f = SqlitePrefsStorage::BackupPath(path_, n);
    const std::time_t t = std::time(nullptr) - days * 86400;
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  }
};

TEST_F(BackupTest, RotationNeverLosesTheLastRaceOrTheEarlierDay) {
  using R = SqlitePrefsStorage::BackupResult;
  EXPECT_EQ(Launch(1, true), R::Made);
  Age(1, 2);  // from the day before yesterday
  EXPECT_EQ(Launch(2, true), R::Made);
  EXPECT_EQ(Launch(3, true), R::Made);
  EXPECT_EQ((std::vector<int64_t>{Mark(1), Mark(2), Mark(3)}), (std::vector<int64_t>{3, 2, 1}));
  // Full: today's older copy goes, the one from an earlier day stays.
  EXPECT_EQ(Launch(4, true), R::Made);
  EXPECT_EQ((std::vector<int64_t>{Mark(1), Mark(2), Mark(3)}), (std::vector<int64_t>{4, 3, 1}));
  // Fresh games, however many launches, push nothing out.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Launch(100 + i, false), R::Skipped);
  EXPECT_EQ((std::vector<int64_t>{Mark(1), Mark(2), Mark(3)}), (std::vector<int64_t>{4, 3, 1}));
  EXPECT_FALSE(fs::exists(SqlitePrefsStorage::BackupPath(path_, 4)));
  // A damaged copy is the first to go, then one without a race.
  WriteBytes(SqlitePrefsStorage::BackupPath(path_, 2), "scribbled");
  EXPECT_EQ(Launch(5, true), R::Made);
  EXPECT_EQ((std::vector<int64_t>{Mark(1), Mark(2), Mark(3)}), (std::vector<int64_t>{5, 4, 1}));
  {
    // An old copy of a fresh game (from before races alone were kept).
    Preferences p(std::make_unique<SqlitePrefsStorage>(dir_ + "/fresh.sqlite3"));
    p.SetInt("mark", 50);
    ASSERT_TRUE(p.Save());
  }
  fs::copy_file(dir_ + "/fresh.sqlite3", SqlitePrefsStorage::BackupPath(path_, 2), fs::copy_options::overwrite_existing);
  EXPECT_EQ(Launch(6, true), R::Made);
  EXPECT_EQ((std::vector<int64_t>{Mark(1), Mark(2), Mark(3)}), (std::vector<int64_t>{6, 5, 1}));
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.find("-new") == std::string::npos && name.find("-check") == std::string::npos &&
                name.find("restore") == std::string::npos) << name << " left behind";
  }
}

// A damaged store gets the newest race among the backups by the time it was saved, whatever
// its number; damaged backups and ones without a race are passed over, and the line says so.
TEST_F(BackupTest, ADamagedStoreGetsTheNewestGoodRace) {
  auto make = [&](int n, int mark, bool race, int daysOld, bool bad = false) {
    const std::string f = dir_ + "/make.sqlite3";
    fs::remove(f);
    {
      Preferences p(std::make_unique<SqlitePrefsStorage>(f));
      p.SetInt("mark", mark);
      p.SetInt("race", race ? 1 : 0);
      if (bad) p.SetInt("bad", 1);
      ASSERT_TRUE(p.Save());
    }
    fs::rename(f, SqlitePrefsStorage::BackupPath(path_, n));
    Age(n, daysOld);
  };
  make(1, 10, false, 0);  // newest, but no race
  make(2, 20, true, 3);
  make(3, 30, true, 1, /*bad=*/true);  // newer race, but its values are damaged
  WriteBytes(path_, RandomBytes(5000, 3));
  auto p = std::make_unique<Preferences>(Storage());
  EXPECT_EQ(p->GetInt("mark"), 20);
  ASSERT_TRUE(p->storage().restored().has_value());
  EXPECT_EQ(p->storage().restored()->backup, SqlitePrefsStorage::BackupPath(path_, 2));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("restored " + SqlitePrefsStorage::BackupPath(path_, 2)), std::string::npos) << Errors()[0];
  EXPECT_NE(Errors()[0].find("prefs.sqlite3.backup3 is damaged too (bad values)"), std::string::npos) << Errors()[0];
  EXPECT_EQ(CorruptFiles().size(), 1u);
  // The backups themselves are untouched, and the restored store saves as usual.
  EXPECT_EQ(Mark(1), 10);
  EXPECT_EQ(Mark(2), 20);
  p->SetInt("mark", 21);
  EXPECT_TRUE(p->Save());
  p.reset();
  EXPECT_EQ(RawCount(path_, "SELECT ival FROM prefs WHERE key = 'mark'"), 21);

  // Without any good backup: a fresh store, and no claim of a restore.
  fs::remove(SqlitePrefsStorage::BackupPath(path_, 1));
  fs::remove(SqlitePrefsStorage::BackupPath(path_, 2));
  WriteBytes(path_, "");
  Preferences q(Storage());
  EXPECT_TRUE(q.All().empty());
  EXPECT_FALSE(q.storage().restored().has_value());
  EXPECT_NE(Errors().back().find("the file is empty"), std::string::npos) << Errors().back();
  EXPECT_NE(Errors().back().find("started fresh"), std::string::npos) << Errors().back();
}


// The backup that replaces a damaged file is a new file at the same name: the lock follows it
// before the rename, so no second copy gets in while the first plays on.
TEST_F(BackupTest, TheLockFollowsARestoredFile) {
  ASSERT_EQ(Launch(1, true), SqlitePrefsStorage::BackupResult::Made);
  WriteBytes(path_, RandomBytes(3000, 9));
  PrefsFileLock lock;
  ASSERT_EQ(lock.Acquire(path_), PrefsFileLock::Result::Locked);
  auto storage = Storage();
  storage->beforeReplace = [&](const std::string& f) { return lock.Follow(f); };
  Preferences p(std::move(storage));
  ASSERT_TRUE(p.storage().restored().has_value());
  EXPECT_EQ(p.GetInt("mark"), 1);
  PrefsFileLock second;
  EXPECT_EQ(second.Acquire(path_), PrefsFileLock::Result::HeldElsewhere);
  lock.Release();
  EXPECT_EQ(second.Acquire(path_), PrefsFileLock::Result::Locked);
}

}  // namespace
}  // namespace engine
