// The app's command line, save backup and save transfer, run as a real process.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/PrefsLock.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Lines of a text, without the empty last one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int64_t RawInt(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  int64_t v = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ival FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return v;
}

struct Cli : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/eggrace-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    prefs = dir + "/prefs.sqlite3";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the game with `args`; `env` entries are added to (or, with an empty value, removed
  // from) the environment.
  Result Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    const std::string out = dir + "/.out", err = dir + "/.err";
    pid_t pid = fork();
    if (pid == 0) {
      FILE* o = freopen(out.c_str(), "w", stdout);
      FILE* e = freopen(err.c_str(), "w", stderr);
      if (!o || !e) _exit(127);
      for (const auto& [k, v] : env) {
        if (v.empty()) unsetenv(k.c_str());
        else setenv(k.c_str(), v.c_str(), 1);
      }
      std::vector<char*> argv;
      std::string bin = EGGRACE_BINARY;
      argv.push_back(bin.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    Result r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }
  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    WriteAll(path, text);
    return path;
  }
  nlohmann::json LastDump(const Result& r) {
    auto lines = Lines(r.out);
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back());
  }
  std::string dir, prefs;
};

// Every refusal: exit status 2, one line naming the problem, and nothing run or written.
TEST_F(Cli, RefusesBadArgumentsBeforeAnythingRuns) {
  WriteAll(dir + "/afile", "x");
  const std::string p = "--prefs";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--headless", "--script", dir}, "--script needs a readable file; " + dir + " is not one"},
      {{"--headless", "--script", dir + "/missing.txt"}, "--script needs a readable file"},
      {{"--headless", "--frames", "99999999999999999999"}, "--frames needs a whole number from 0 to"},
      {{"--headless", "--frames", "-1"}, "not '-1'"},
      {{"--headless", "--frames", "12x"}, "not '12x'"},
      {{"--headless", "--frames", " 5"}, "not ' 5'"},
      {{"--headless", "--frames", "1", "--seed", "18446744073709551616"}, "--seed needs a whole number"},
      {{"--headless", "--frames", "1", "--seed", "+3"}, "--seed needs a whole number"},
      {{"--headless", "--frames", "1", p, ""}, "--prefs needs a path, not an empty text"},
      {{"--headless", "--frames", "1", p, dir + "/afile/sub/prefs.sqlite3"},
       "cannot use the preferences file " + dir + "/afile/sub/prefs.sqlite3"},
      {{"--headless", "--frames", "1", p, dir}, "cannot use the preferences file " + dir + " ("},
      {{"--headless", "--frames", "1", "--size", "5x5"}, "--size needs WxH"},
      {{"--headless", "--frames", "1", "--bogus\x1b"}, "unknown option '--bogus\\x1b'"},
      {{"--export-save", ""}, "--export-save needs a file, not an empty text"},
      {{"--import-save", dir + "/none.json", p, prefs}, "cannot import " + dir + "/none.json: it is not a file"},
      {{"--headless"}, "--headless needs --script FILE or --frames N"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    Result r = Run(c.args, {{"XDG_DATA_HOME", dir + "/xdg"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const auto lines = Lines(r.err);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("eggrace: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    if (c.message.find("unknown option") == std::string::npos) {
      EXPECT_EQ(lines.size(), 1u) << r.err;  // (an unknown option adds the usage)
    }
    EXPECT_FALSE(fs::exists(prefs)) << "nothing ran";
    for (size_t i = 0; i + 1 < c.args.size(); ++i)
      if (c.args[i] == p && !c.args[i + 1].empty())
        EXPECT_FALSE(fs::exists(c.args[i + 1] + ".lock")) << "no lock file beside a refused file";
    EXPECT_FALSE(fs::exists(dir + "/xdg")) << "the default file was not touched";
  }
}

// A second copy of the game on a file in use refuses to start and leaves the file alone; the
// lock goes with the process that held it, a killed one included.
TEST_F(Cli, ASecondCopyOnOneFileRefusesToStart) {
  const std::string s = Script("s.txt", "pref mark int 1\nquit\n");
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", s, "--prefs", prefs}).status, 0);
  const std::string before = ReadAll(prefs);
  {
    engine::PrefsFileLock held;  // the first copy
    ASSERT_EQ(held.Acquire(prefs), engine::PrefsFileLock::Result::Locked);
    Result r = Run({"--headless", "--scene", "main", "--script", Script("t.txt", "pref mark int 2\nquit\n"), "--prefs", prefs});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eggrace: the preferences file " + prefs + " is in use by another copy of the game\n");
    EXPECT_EQ(ReadAll(prefs), before);
    EXPECT_FALSE(fs::exists(prefs + ".backup1"));
  }
  // A holder killed outright: the system dropped its lock.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    engine::PrefsFileLock lock;
    char c = lock.Acquire(prefs) == engine::PrefsFileLock::Result::Locked ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  engine::PrefsFileLock probe;
  EXPECT_EQ(probe.Acquire(prefs), engine::PrefsFileLock::Result::HeldElsewhere);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(probe.Acquire(prefs), engine::PrefsFileLock::Result::Locked);
  probe.Release();
  EXPECT_EQ(Run({"--headless", "--scene", "main", "--script", Script("u.txt", "pref mark int 3\nquit\n"), "--prefs", prefs}).status, 0);
  EXPECT_EQ(RawInt(prefs, "mark"), 3);
}

// The default save location unusable: the game plays and says so on screen.
TEST_F(Cli, UnusableDefaultLocationPlaysAndSaysProgressIsNotSaved) {
  WriteAll(dir + "/afile", "x");
  Result r = Run({"--headless", "--scene", "main", "--script", Script("d.txt", "frames 3\ndump\n")},
                 {{"XDG_DATA_HOME", dir + "/afile"}, {"HOME", dir + "/afile"}});
  ASSERT_EQ(r.status, 0) << r.err;
  auto d = LastDump(r);
  EXPECT_EQ(d["frame"], 3);
  EXPECT_EQ(d.value("notice", ""), "Progress cannot be saved on this device");
  // An explicit file that works shows no such line.
  Result ok = Run({"--headless", "--scene", "main", "--script", Script("e.txt", "frames 3\ndump\n"), "--prefs", prefs});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_FALSE(LastDump(ok).contains("notice"));
}

// Each launch keeps the file as it was as the newest backup; three are kept.
TEST_F(Cli, LaunchesKeepTheLastThreeGoodFilesAsBackups) {
  for (int mark = 1; mark <= 5; ++mark) {
    Result r = Run({"--headless", "--scene", "main", "--script", Script("m.txt", "pref mark int " + std::to_string(mark) + "\nquit\n"),
                    "--prefs", prefs});
    ASSERT_EQ(r.status, 0) << r.err;
    if (mark == 1) {
      EXPECT_FALSE(fs::exists(prefs + ".backup1")) << "a new empty store is no backup";
    }
  }
  // Launch k backed up what launch k-1 saved.
  EXPECT_EQ(RawInt(prefs + ".backup1", "mark"), 4);
  EXPECT_EQ(RawInt(prefs + ".backup2", "mark"), 3);
  EXPECT_EQ(RawInt(prefs + ".backup3", "mark"), 2);
  EXPECT_FALSE(fs::exists(prefs + ".backup4"));
  EXPECT_FALSE(fs::exists(prefs + ".backup-new"));
  EXPECT_EQ(RawInt(prefs, "mark"), 5);
}

// A game in progress goes to a file and into another save, and plays on from there.
TEST_F(Cli, ExportAndImportRoundTripAGameInProgress) {
  const std::string play = Script("play.txt",
                                  "frames 1\nset textFunc.myPoint 50000\nset textFunc.currentScore 391000000\n"
                                  "call store.BuyButtonCliced 0\ncall store.BuyButtonCliced 3\n"
                                  "set Dictionary.dicStatue 1,0,2,0,0,0,0,0,0,0,0,0,0,0,1\n"
                                  "pref language text ja\ntap\nframes 40\nquit\n");
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", play, "--prefs", prefs}).status, 0);
  const std::string file = dir + "/my save.json";
  Result ex = Run({"--export-save", file, "--prefs", prefs});
  ASSERT_EQ(ex.status, 0) << ex.err;
  EXPECT_NE(ex.out.find(file), std::string::npos);
  auto j = nlohmann::json::parse(ReadAll(file));
  EXPECT_EQ(j["format"], "eggrace-save");
  EXPECT_EQ(j["version"], 1);
  EXPECT_EQ(j["keys"]["language"]["text"], "ja");

  // Another device with a different game of its own.
  const std::string other = dir + "/other.sqlite3";
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("o.txt", "frames 1\nset textFunc.myPoint 7\nquit\n"), "--prefs", other}).status, 0);
  const int64_t replacedPoints = RawInt(other, "myPoint");
  Result im = Run({"--import-save", file, "--prefs", other});
  ASSERT_EQ(im.status, 0) << im.err;
  EXPECT_NE(im.out.find(other + ".backup1"), std::string::npos) << im.out;
  EXPECT_EQ(RawInt(other + ".backup1", "myPoint"), replacedPoints) << "the replaced save is kept";

  // Both resume the same race.
  const std::string look = Script("look.txt", "frames 1\ncall store.OpenStore\ndump\n");
  auto a = LastDump(Run({"--headless", "--scene", "main", "--script", look, "--prefs", prefs}));
  auto b = LastDump(Run({"--headless", "--scene", "main", "--script", look, "--prefs", other}));
  for (const char* field : {"textFunc.myPoint", "textFunc.autoSpeed", "textFunc.tailPowerBonus", "store.storeStatue",
                            "Dictionary.dicStatue", "textFunc.virusKill", "textFunc.currentScore"}) {
    EXPECT_EQ(a["state"][field], b["state"][field]) << field;
  }
  EXPECT_EQ(a["prefs"], b["prefs"]);
  EXPECT_EQ(b["prefs"]["language"], "ja");
  EXPECT_EQ(b["state"]["store.storeStatue"][0], 1);
}

// A damaged or foreign file is refused with one line, and the save stays as it was.
TEST_F(Cli, RefusedImportsLeaveTheSaveUnchanged) {
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("s.txt", "pref mark int 9\nquit\n"), "--prefs", prefs}).status, 0);
  ASSERT_EQ(Run({"--headless", "--frames", "1", "--prefs", prefs}).status, 0);  // one backup exists
  const std::string before = ReadAll(prefs), backup = ReadAll(prefs + ".backup1");
  struct Case {
    std::string text, message;
  } cases[] = {
      {"not json at all", "it is not a JSON file"},
      {"", "it is not a JSON file"},
      {R"({"format":"another-game","version":1,"keys":{}})", "it is not a save of this game"},
      {R"([1,2,3])", "it is not a save of this game"},
      {R"({"format":"eggrace-save","version":2,"keys":{}})", "it has version 2; this game reads version 1"},
      {R"({"format":"eggrace-save","keys":{}})", "it has no version"},
      {R"({"format":"eggrace-save","version":1})", "it has no keys"},
      {R"({"format":"eggrace-save","version":1,"keys":{}})", "it holds no saved game"},
      {R"({"format":"eggrace-save","version":1,"keys":{"myPoint":{"int":4294967296}}})",
       "the value of key 'myPoint' is malformed"},
      {R"({"format":"eggrace-save","version":1,"keys":{"myPoint":{"int":5},"x":{"float":"1"}}})",
       "the value of key 'x' is malformed"},
      {R"({"format":"eggrace-save","version":1,"keys":{"a":{"text":"x","int":1}}})", "the value of key 'a' is malformed"},
      {R"({"format":"eggrace-save","version":1,"keys":{"a":{"float":1e39}}})", "the value of key 'a' is malformed"},
      {"{\"format\":\"eggrace-save\",\"version\":1,\"keys\":{\"a\":{\"text\":\"\xff\"}}}", "it is not a JSON file"},
      {R"({"format":"eggrace-save","version":1,"keys":{"myPoint":{"int":5}})", "it is not a JSON file"},  // cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = dir + "/in.json";
    WriteAll(file, c.text);
    Result r = Run({"--import-save", file, "--prefs", prefs});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "eggrace: cannot import " + file + ": " + c.message + "; nothing was changed\n");
    EXPECT_EQ(ReadAll(prefs), before);
    EXPECT_EQ(ReadAll(prefs + ".backup1"), backup);
    EXPECT_FALSE(fs::exists(prefs + ".backup2"));
  }
  EXPECT_EQ(RawInt(prefs, "mark"), 9);
}

}  // namespace

namespace {

// An import replaces the save only once the old one is safe in a backup, and says where it is
// only when there is one.
TEST_F(Cli, ImportKeepsTheReplacedSaveOrChangesNothing) {
  const std::string file = dir + "/in.json";
  WriteAll(file, R"({"format":"eggrace-save","version":1,"keys":{"mark":{"int":5}}})");

  // Into a new file: there is nothing to keep and no backup to name.
  const std::string fresh = dir + "/fresh.sqlite3";
  Result first = Run({"--import-save", file, "--prefs", fresh});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.find("backup"), std::string::npos) << first.out;
  EXPECT_FALSE(fs::exists(fresh + ".backup1"));
  EXPECT_EQ(RawInt(fresh, "mark"), 5);

  // The backup cannot be written (its temporary name is taken by a folder that cannot go).
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("s.txt", "pref mark int 9\nquit\n"), "--prefs", prefs}).status, 0);
  fs::create_directories(prefs + ".backup-new/keep");
  const std::string before = ReadAll(prefs);
  Result r = Run({"--import-save", file, "--prefs", prefs});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot import into " + prefs + ": the current save cannot be backed up"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(RawInt(prefs, "mark"), 9);
  EXPECT_EQ(ReadAll(prefs), before);
}

}  // namespace

namespace {

// A path without a saved game exports nothing (and creates nothing there): an empty export
// would wipe the save it is imported into.
TEST_F(Cli, ExportOfAPathWithoutASaveIsRefused) {
  const std::string out = dir + "/out.json", typo = dir + "/typo.sqlite3";
  Result r = Run({"--export-save", out, "--prefs", typo});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eggrace: there is no saved game in " + typo + "; nothing was written\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(typo));
  // A file that exists but holds nothing (the game ran without a display) is refused too.
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("q.txt", "quit\n"), "--prefs", prefs}).status, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  r = Run({"--export-save", out, "--prefs", prefs});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eggrace: there is no saved game in " + prefs + "; nothing was written\n");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
