// The app's command line, save backup and save transfer, run as a real process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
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

std::string RawText(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::string v = "(none)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sval FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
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
  Result Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    env.emplace("XDG_RUNTIME_DIR", "");  // locks beside the file unless a test says otherwise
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
      {{"--bogus"}, "unknown option '--bogus' (--help lists them)"},
      {{"--headless", "--frames"}, "--frames needs a number"},
      {{"--headless", "--script", ""}, "--script needs a file, not an empty text"},
      {{"--headless", "--frames", "1", "--scene", ""}, "--scene needs a scene name, not an empty text"},
      {{"--headless", "--frames", "1", "--screenshot", dir + "/shot.png"}, "--screenshot needs a window"},
      {{"--headless", "--frames", "1", "--frame-times", dir + "/t.txt"}, "--frame-times times the window"},
      {{"--renderer", "bogus"}, "--renderer takes opengles2, opengl or software, not 'bogus'"},
      {{"--frames", "1", "--frame-times", dir + "/afile/t.txt"}, "--frame-times cannot write " + dir + "/afile/t.txt"},
      {{"--headless", "--frames", "1", "--size", "540x960junk"}, "--size needs WxH"},
      {{"--headless", "--frames", "1", "--size", "540x"}, "--size needs WxH"},
      {{"--headless", "--frames", "1", "--size", "x960"}, "--size needs WxH"},
      {{"--headless", "--frames", "1", "--size", "540x-960"}, "--size needs WxH"},
      {{"--headless", "--frames", "1", "--bot-style", "lazy"}, "--bot-style takes casual or focused, not 'lazy'"},
      {{"--headless", "--frames", "1", "--report", dir + "/r"}, "--report is the bot's: give --bot too"},
      {{"--bot", "--frames", "1"}, "--bot plays headless and alone"},
      {{"--restore-backup", "0", p, prefs}, "--restore-backup takes a backup number from 1 to 3, not '0'"},
      {{"--restore-backup", "4", p, prefs}, "--restore-backup takes a backup number from 1 to 3, not '4'"},
      {{"--restore-backup", "1x", p, prefs}, "not '1x'"},
      {{"--restore-backup", "--import-save", dir + "/afile", p, prefs}, "--restore-backup goes in a run of its own"},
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
    EXPECT_EQ(lines.size(), 1u) << r.err;
    EXPECT_FALSE(fs::exists(prefs)) << "nothing ran";
    EXPECT_FALSE(fs::exists(dir + "/shot.png") || fs::exists(dir + "/t.txt") || fs::exists(dir + "/r"));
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

// Each launch keeps the file as it was as the newest backup when it holds a race; three are
// kept, and a store without a race pushes none of them out.
TEST_F(Cli, LaunchesBackUpRacesButNotFreshGames) {
  for (int mark = 1; mark <= 5; ++mark) {
    Result r = Run({"--headless", "--scene", "main", "--script",
                    Script("m.txt", "frames 1\nset textFunc.myPoint " + std::to_string(mark) + "\nquit\n"), "--prefs", prefs});
    ASSERT_EQ(r.status, 0) << r.err;
    if (mark == 1) {
      EXPECT_FALSE(fs::exists(prefs + ".backup1")) << "a new empty store is no backup";
    }
  }
  // Launch k backed up what launch k-1 saved.
  EXPECT_EQ(RawInt(prefs + ".backup1", "myPoint"), 4);
  EXPECT_EQ(RawInt(prefs + ".backup2", "myPoint"), 3);
  EXPECT_EQ(RawInt(prefs + ".backup3", "myPoint"), 2);
  EXPECT_FALSE(fs::exists(prefs + ".backup4"));
  EXPECT_FALSE(fs::exists(prefs + ".backup-new"));
  EXPECT_EQ(RawInt(prefs, "myPoint"), 5);
  // The race ends up cleared (the intro writes no race back); two more launches back up nothing.
  ASSERT_EQ(Run({"--headless", "--script", Script("c.txt", "pref Scene int 0\nquit\n"), "--prefs", prefs}).status, 0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Run({"--headless", "--frames", "1", "--prefs", prefs}).status, 0);
  EXPECT_EQ(RawInt(prefs + ".backup1", "myPoint"), 5);
  EXPECT_EQ(RawInt(prefs + ".backup2", "myPoint"), 4);
  EXPECT_EQ(RawInt(prefs + ".backup3", "myPoint"), 3);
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
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("s.txt", "frames 1\npref mark int 9\nquit\n"), "--prefs", prefs}).status, 0);
  ASSERT_EQ(Run({"--headless", "--frames", "1", "--prefs", prefs}).status, 0);  // one backup exists
  ASSERT_TRUE(fs::exists(prefs + ".backup1"));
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
      // Well-formed, but no game: the same checks as a save that loads.
      {R"({"format":"eggrace-save","version":1,"keys":{"x":{"int":1}}})", "it holds no saved game of this game"},
      {R"({"format":"eggrace-save","version":1,"keys":{"Scene":{"int":1},"currentScore":{"text":"1"},"myPoint":{"int":5}}})",
       "it is damaged: a race without a whole number currentScore"},
      {R"({"format":"eggrace-save","version":1,"keys":{"Scene":{"int":1},"currentScore":{"int":-2000000000},"myPoint":{"int":5}}})",
       "it is damaged: a race at currentScore -2000000000"},
      {R"({"format":"eggrace-save","version":1,"keys":{"Scene":{"int":7},"myPoint":{"int":5}}})", "it is damaged: its Scene is 7"},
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
  WriteAll(file, R"({"format":"eggrace-save","version":1,"keys":{"Scene":{"int":1},"currentScore":{"int":391000000},)"
                 R"("myPoint":{"int":5}}})");

  // Into a new file: there is nothing to keep and no backup to name.
  const std::string fresh = dir + "/fresh.sqlite3";
  Result first = Run({"--import-save", file, "--prefs", fresh});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.find("kept"), std::string::npos) << first.out;
  EXPECT_FALSE(fs::exists(fresh + ".backup1"));
  EXPECT_EQ(RawInt(fresh, "myPoint"), 5);

  // A save without a race is no backup, but it is kept beside the file.
  const std::string kept = dir + "/kept.sqlite3";
  ASSERT_EQ(Run({"--headless", "--script", Script("k.txt", "pref language text de\nquit\n"), "--prefs", kept}).status, 0);
  Result k = Run({"--import-save", file, "--prefs", kept});
  ASSERT_EQ(k.status, 0) << k.err;
  const size_t at = k.out.find(kept + ".replaced-");
  ASSERT_NE(at, std::string::npos) << k.out;
  const std::string copy = k.out.substr(at, k.out.find('\n', at) - at);
  EXPECT_EQ(RawText(copy, "language"), "de");
  EXPECT_FALSE(fs::exists(kept + ".backup1"));

  // The backup cannot be written (its temporary name is taken by a folder that cannot go).
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--script", Script("s.txt", "frames 1\nset textFunc.myPoint 9\nquit\n"), "--prefs", prefs}).status, 0);
  fs::create_directories(prefs + ".backup-new/keep");
  const std::string before = ReadAll(prefs);
  Result r = Run({"--import-save", file, "--prefs", prefs});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot import into " + prefs + ": the current save cannot be backed up"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(RawInt(prefs, "myPoint"), 9);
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

namespace {

// A bot report that cannot be written fails the run, said on stderr like every other failure
// (stdout carries the bot's progress only).
TEST_F(Cli, ABotReportThatCannotBeWrittenFailsOnStderr) {
  WriteAll(dir + "/afile", "x");
  const std::string where = dir + "/afile/report";
  Result r = Run({"--headless", "--bot", "--frames", "30", "--prefs", prefs, "--report", where});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("eggrace: the bot's report: cannot make " + where), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(where), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The game's files: the folder used is said with --verbose, and a missing one stops start-up
// with one line naming where it was looked for, before the save is touched.
TEST_F(Cli, GameFilesAreFoundOrStartUpStopsNamingWhereItLooked) {
  const std::string assets = std::string(EGGRACE_SOURCE_DIR) + "/assets";
  Result r = Run({"--headless", "--frames", "2", "--verbose", "--prefs", prefs},
                 {{"EGGRACE_ASSETS", assets}, {"EGGRACE_SOUNDS", ""}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string programDir = fs::path(EGGRACE_BINARY).parent_path().string();
  EXPECT_NE(r.err.find("game files: " + assets + "; sounds: " + programDir + "/sounds\n"), std::string::npos) << r.err;
  // Unset: the build folder's own link.
  r = Run({"--headless", "--frames", "2", "--verbose", "--prefs", prefs}, {{"EGGRACE_ASSETS", ""}, {"EGGRACE_SOUNDS", ""}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("game files: " + programDir + "/assets;"), std::string::npos) << r.err;

  const std::string newPrefs = dir + "/new.sqlite3";
  struct Case {
    std::map<std::string, std::string> env;
    std::string line;
  } cases[] = {
      {{{"EGGRACE_ASSETS", dir + "/none"}},
       "eggrace: the game's files are missing; looked in " + dir + "/none (EGGRACE_ASSETS names their folder)\n"},
      {{{"EGGRACE_ASSETS", dir}}, "eggrace: the game's files are missing; looked in " + dir + " ("},
      {{{"EGGRACE_ASSETS", assets}, {"EGGRACE_SOUNDS", dir + "/none"}},
       "eggrace: the game's sounds are missing; looked in " + dir + "/none (EGGRACE_SOUNDS names their folder)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result bad = Run({"--headless", "--frames", "2", "--prefs", newPrefs}, c.env);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind(c.line, 0), 0u) << bad.err;
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;
    EXPECT_FALSE(fs::exists(newPrefs));
  }
}

}  // namespace

namespace {

void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
  sqlite3_free(err);
  sqlite3_close(db);
}

// Flips the top bit of every 4-byte big-endian copy of `value` in the file.
void FlipValue(const std::string& path, uint32_t value) {
  std::string bytes = ReadAll(path);
  const std::string pattern = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                               static_cast<char>(value >> 8), static_cast<char>(value)};
  int found = 0;
  for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1), ++found)
    bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
  ASSERT_GT(found, 0);
  WriteAll(path, bytes);
}

// Every kind of damage to a store that holds a race, with an older race in the newest backup:
// the race comes back from the backup and the player is told (in the window and in the log),
// or, for a value the load can mend, the file's own race stays and one line names the key.
// Never a fresh game.
TEST_F(Cli, ADamagedStoreComesBackFromTheNewestGoodBackup) {
  enum class Expect { Restored, Repaired, ForeignLogSetAside };
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> damage;
    Expect expect;
    std::string repairedKey;
  } cases[] = {
      {"a flipped bit in the position", [](const std::string& f) { FlipValue(f, 391000000u); }, Expect::Restored, ""},
      {"cut in half", [](const std::string& f) { WriteAll(f, ReadAll(f).substr(0, ReadAll(f).size() / 2)); },
       Expect::Restored, ""},
      {"zero length", [](const std::string& f) { WriteAll(f, ""); }, Expect::Restored, ""},
      {"table dropped", [](const std::string& f) { RawSql(f, "DROP TABLE prefs"); }, Expect::Restored, ""},
      {"a b-tree page scribbled", [](const std::string& f) {
         std::string b = ReadAll(f);
         ASSERT_GE(b.size(), 8192u);
         for (size_t i = 4096; i < 8192; ++i) b[i] = static_cast<char>((i * 131) & 0xff);
         WriteAll(f, b);
       }, Expect::Restored, ""},
      {"header overwritten", [](const std::string& f) {
         std::string b = ReadAll(f);
         b.replace(0, 16, "not a database!!");
         WriteAll(f, b);
       }, Expect::Restored, ""},
      {"position of the wrong type",
       [](const std::string& f) { RawSql(f, "UPDATE prefs SET type = 3, ival = NULL, sval = 'far' WHERE key = 'currentScore'"); },
       Expect::Restored, ""},
      {"position out of range",  // far below any position the game saves (a wrapped count)
       [](const std::string& f) { RawSql(f, "UPDATE prefs SET ival = -2147483646 WHERE key = 'currentScore'"); },
       Expect::Restored, ""},
      // A killed session's log stays beside the file, and the newest backup is copied over the
      // file by hand: the log belongs to the old file and must not be replayed over the copy.
      {"a stale -wal beside a copied file", [](const std::string& f) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
         sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; UPDATE prefs SET ival = 555 WHERE key = 'myPoint'", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         ASSERT_GT(fs::file_size(f + "-wal"), 32u);
         // The session was killed a minute ago (file times tick too coarsely to tell two writes
         // of the same moment apart).
         const std::time_t then = std::time(nullptr) - 60;
         struct timespec times[2] = {{then, 0}, {then, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, (f + "-wal").c_str(), times, 0), 0);
         fs::copy_file(f + ".backup1", f, fs::copy_options::overwrite_existing);
       }, Expect::ForeignLogSetAside, ""},
      {"swim level out of range",  // 99.0f
       [](const std::string& f) { RawSql(f, "UPDATE prefs SET ival = 1120272384 WHERE key = 'targetSwimLevel'"); },
       Expect::Repaired, "targetSwimLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.sqlite3", 0) == 0) fs::remove(e.path(), ec);
    auto play = [&](const std::string& name, int position, int points) {
      return Run({"--headless", "--scene", "main", "--prefs", prefs, "--script",
                  Script(name, "frames 1\nset textFunc.currentScore " + std::to_string(position) +
                                   "\nset textFunc.myPoint " + std::to_string(points) + "\nquit\n")});
    };
    ASSERT_EQ(play("a.txt", 392000000, 111).status, 0);
    ASSERT_EQ(play("b.txt", 391000000, 222).status, 0);  // backs up the first race
    ASSERT_EQ(RawInt(prefs + ".backup1", "myPoint"), 111);
    c.damage(prefs);

    Result r = Run({"--headless", "--scene", "main", "--prefs", prefs, "--script", Script("c.txt", "frames 1\ndump\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = LastDump(r);
    bool asideKept = false;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0) asideKept = true;
    if (c.expect == Expect::Restored) {
      EXPECT_EQ(d["state"]["textFunc.myPoint"], 111) << r.err;
      EXPECT_EQ(d["state"]["textFunc.currentScore"], 392000000);
      EXPECT_NE(d.value("notice", "").find("Your save was damaged; restored from "), std::string::npos) << d.value("notice", "");
      EXPECT_NE(r.err.find("restored " + prefs + ".backup1, saved "), std::string::npos) << r.err;
      EXPECT_TRUE(asideKept) << "the damaged file is kept aside";
    } else if (c.expect == Expect::ForeignLogSetAside) {
      EXPECT_EQ(d["state"]["textFunc.myPoint"], 111) << "the copied file, without the old log";
      EXPECT_NE(r.err.find("had a -wal that does not belong to it"), std::string::npos) << r.err;
      EXPECT_FALSE(d.contains("notice"));
    } else {
      EXPECT_EQ(d["state"]["textFunc.myPoint"], 222);
      EXPECT_FALSE(d.contains("notice"));
      int lines = 0;
      for (const auto& l : d["log"])
        if (l["text"].get<std::string>().find("saved " + c.repairedKey + " is damaged") != std::string::npos) ++lines;
      EXPECT_EQ(lines, 1) << d["log"].dump();
      EXPECT_FALSE(asideKept);
    }
  }
}

}  // namespace

namespace {

// --restore-backup lists the backups and puts one back: the save it replaces becomes the
// newest backup, nothing of the old file's WAL is left to be replayed over the restored one,
// and a running game keeps it from happening.
TEST_F(Cli, RestoreBackupListsAndPutsOneBack) {
  auto play = [&](int points) {
    return Run({"--headless", "--scene", "main", "--prefs", prefs, "--script",
                Script("p.txt", "frames 1\nset textFunc.currentScore 391000000\nset textFunc.myPoint " +
                                    std::to_string(points) + "\nquit\n")});
  };
  for (int points : {111, 222, 333}) ASSERT_EQ(play(points).status, 0);
  Result list = Run({"--restore-backup", "--prefs", prefs});
  ASSERT_EQ(list.status, 0) << list.err;
  auto lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 4u) << list.out;
  EXPECT_NE(lines[1].find("1  saved "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("race at 391000000 ahead, 222 points"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("111 points"), std::string::npos) << lines[2];

  Result none = Run({"--restore-backup", "3", "--prefs", prefs});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "eggrace: cannot restore backup 3: there is no backup 3; nothing was changed\n");
  {
    engine::PrefsFileLock held;
    ASSERT_EQ(held.Acquire(prefs), engine::PrefsFileLock::Result::Locked);
    EXPECT_EQ(Run({"--restore-backup", "2", "--prefs", prefs}).status, 1);
  }
  EXPECT_EQ(RawInt(prefs, "myPoint"), 333);

  WriteAll(prefs + "-wal", std::string(4096, 'w'));  // left by something else
  Result r = Run({"--restore-backup", "2", "--prefs", prefs});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("restored " + prefs + ".backup2"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(prefs + "-wal"));
  EXPECT_FALSE(fs::exists(prefs + "-shm"));
  EXPECT_EQ(RawInt(prefs, "myPoint"), 111);
  EXPECT_EQ(RawInt(prefs + ".backup1", "myPoint"), 333) << "the replaced race is the newest backup";
  auto d = LastDump(Run({"--headless", "--scene", "main", "--prefs", prefs, "--script", Script("l.txt", "frames 1\ndump\n")}));
  EXPECT_EQ(d["state"]["textFunc.myPoint"], 111);
  EXPECT_FALSE(d.contains("notice")) << "a restore the player asked for needs no notice";
}

}  // namespace

namespace {

// Another program holds the save's write lock: the final save fails, and the run says so in
// one line and ends with status 1 instead of losing the progress in silence.
TEST_F(Cli, AFinalSaveThatFailsEndsWithALineAndStatus1) {
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", prefs}).status, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(prefs.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Result r = Run({"--headless", "--script", Script("q.txt", "pref mark int 3\nquit\n"), "--prefs", prefs});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, 1);
  const auto lines = Lines(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "eggrace: the game could not be saved at quit (the save is in use by another program); the last "
                          "progress is lost");
  EXPECT_EQ(Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", prefs}).status, 0);
}

// A disk that fills up during play (a small file system of its own, where this machine lets a
// test mount one): the window says so while saves fail, and the final save's failure ends the
// run with status 1.
TEST_F(Cli, AFullDiskShowsTheNoticeAndFailsTheRun) {
  const std::string mnt = dir + "/small";
  fs::create_directories(mnt);
  const std::string script = R"sh(
m=$1; bin=$2; d=$3
mount -t tmpfs -o size=256k tmpfs "$m" 2>/dev/null || exit 77
printf 'frames 1\nset textFunc.myPoint 7\nquit\n' > "$d/a.txt"
"$bin" --headless --scene main --prefs "$m/p.sqlite3" --script "$d/a.txt" > /dev/null 2>&1 || exit 3
# Fill it, then free room for SQLite's index of the log and no more.
i=0; while dd if=/dev/zero of="$m/fill$i" bs=4k count=1 2>/dev/null; do i=$((i+1)); done
for k in 1 2 3 4 5 6 7 8 9; do rm -f "$m/fill$((i-k))"; done
printf 'frames 1\nset textFunc.myPoint 9\nbackground\ndump\n' > "$d/b.txt"
"$bin" --headless --scene main --prefs "$m/p.sqlite3" --script "$d/b.txt" > "$d/.out" 2> "$d/.err"
echo $? > "$d/.status"
)sh";
  WriteAll(dir + "/full.sh", script);
  pid_t pid = fork();
  if (pid == 0) {
    execlp("unshare", "unshare", "-m", "bash", (dir + "/full.sh").c_str(), mnt.c_str(), EGGRACE_BINARY, dir.c_str(),
           static_cast<char*>(nullptr));
    _exit(77);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system can be mounted here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(dir + "/.status"), "1\n");
  const auto out = Lines(ReadAll(dir + "/.out"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(nlohmann::json::parse(out.back()).value("notice", ""), "Progress is not being saved: the disk is full");
  const auto err = Lines(ReadAll(dir + "/.err"));
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), "eggrace: the game could not be saved at quit (the disk is full); the last progress is lost");
}

}  // namespace

namespace {

// Every name of one file shares one lock: a hard link beside it, a symlink, and (with the
// session's runtime folder) a hard link in another folder. While one copy plays, none of the
// others runs or imports; once it is gone, every name works and no lock file stays behind.
TEST_F(Cli, EveryNameOfOneFileSharesOneLock) {
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", prefs}).status, 0);
  fs::create_directories(dir + "/elsewhere");
  fs::create_directories(dir + "/run");
  fs::create_hard_link(prefs, dir + "/link.sqlite3");
  fs::create_hard_link(prefs, dir + "/elsewhere/far.sqlite3");
  fs::create_symlink(prefs, dir + "/sym.sqlite3");
  const std::string save = dir + "/in.json";
  WriteAll(save, R"({"format":"eggrace-save","version":1,"keys":{"Scene":{"int":1},"currentScore":{"int":391000000},)"
                 R"("myPoint":{"int":5}}})");
  struct Case {
    std::string name, runtime;
  } cases[] = {
      {dir + "/link.sqlite3", ""},
      {dir + "/sym.sqlite3", ""},
      {dir + "/elsewhere/far.sqlite3", dir + "/run"},
  };
  const std::string before = ReadAll(prefs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PrefsFileLock held;  // the copy that plays, on the first name
    ASSERT_EQ(held.Acquire(prefs, nullptr, c.runtime.empty() ? "" : c.runtime + "/eggrace"),
              engine::PrefsFileLock::Result::Locked);
    std::map<std::string, std::string> env;
    if (!c.runtime.empty()) env["XDG_RUNTIME_DIR"] = c.runtime;
    Result play = Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", c.name}, env);
    EXPECT_EQ(play.status, 1);
    EXPECT_EQ(play.err, "eggrace: the preferences file " + c.name + " is in use by another copy of the game\n");
    EXPECT_EQ(Run({"--import-save", save, "--prefs", c.name}, env).status, 1);
    EXPECT_EQ(Run({"--restore-backup", "1", "--prefs", c.name}, env).status, 1);
    EXPECT_EQ(ReadAll(prefs), before);
  }
  for (const Case& c : cases) {
    std::map<std::string, std::string> env;
    if (!c.runtime.empty()) env["XDG_RUNTIME_DIR"] = c.runtime;
    EXPECT_EQ(Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", c.name}, env).status, 0) << c.name;
  }
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".lock", 0), std::string::npos) << e.path() << " left behind";
}

// A path that is no file, or whose folder cannot be made, is refused with the reason, and
// leaves nothing behind.
TEST_F(Cli, APathThatCannotHoldASaveSaysWhy) {
  auto dotLocks = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("/"))
      if (e.path().filename().string().rfind(".lock", 0) == 0) out.push_back(e.path());
    return out;
  };
  const auto rootBefore = dotLocks();
  Result root = Run({"--headless", "--frames", "1", "--prefs", "/"});
  EXPECT_EQ(root.status, 2);
  EXPECT_EQ(root.err, "eggrace: cannot use the preferences file / (/ is not a file)\n");
  EXPECT_EQ(dotLocks(), rootBefore);
  WriteAll(dir + "/afile", "x");
  Result sub = Run({"--headless", "--frames", "1", "--prefs", dir + "/afile/sub/prefs.sqlite3"});
  EXPECT_EQ(sub.status, 2);
  EXPECT_EQ(sub.err, "eggrace: cannot use the preferences file " + dir + "/afile/sub/prefs.sqlite3 (cannot make the folder " +
                         dir + "/afile/sub: Not a directory)\n");
}

}  // namespace

namespace {

// An export never replaces what is not a regular file (a device, a folder, a pipe, a symlink),
// and a write that fails (a full disk) is reported, leaving neither the target changed nor a
// temporary file behind.
TEST_F(Cli, ExportRefusesWhatIsNoRegularFileAndReportsAFailedWrite) {
  ASSERT_EQ(Run({"--headless", "--scene", "main", "--frames", "1", "--prefs", prefs}).status, 0);
  fs::create_directories(dir + "/out");
  const std::string out = dir + "/out/";
  WriteAll(out + "real.json", "mine");
  fs::create_symlink(out + "real.json", out + "link.json");
  fs::create_directories(out + "folder.json");
  ASSERT_EQ(mkfifo((out + "pipe.json").c_str(), 0644), 0);
  std::vector<std::string> targets = {out + "link.json", out + "folder.json", out + "pipe.json"};
  if (mknod((out + "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) targets.push_back(out + "full");
  for (const std::string& t : targets) {
    SCOPED_TRACE(t);
    const auto before = fs::symlink_status(t).type();
    Result r = Run({"--export-save", t, "--prefs", prefs});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eggrace: cannot export the save to " + t + " (" + t + " exists and is not a regular file)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fs::symlink_status(t).type(), before);
  }
  EXPECT_EQ(ReadAll(out + "real.json"), "mine");
  // A regular file is replaced whole.
  Result ok = Run({"--export-save", out + "real.json", "--prefs", prefs});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(nlohmann::json::parse(ReadAll(out + "real.json"))["format"], "eggrace-save");
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path() << " left behind";

  // A full disk (a small file system of its own, where one can be mounted).
  const std::string script = R"sh(
m=$1; bin=$2; prefs=$3
mount -t tmpfs -o size=64k tmpfs "$m" 2>/dev/null || exit 77
echo old > "$m/save.json"
i=0; while dd if=/dev/zero of="$m/fill$i" bs=4k count=1 2>/dev/null; do i=$((i+1)); done
"$bin" --export-save "$m/save.json" --prefs "$prefs" > "$m/../.out" 2> "$m/../.err"
echo $? > "$m/../.status"
cat "$m/save.json" > "$m/../.kept"
ls -a "$m" > "$m/../.files"
)sh";
  fs::create_directories(dir + "/small");
  WriteAll(dir + "/full.sh", script);
  pid_t pid = fork();
  if (pid == 0) {
    execlp("unshare", "unshare", "-m", "bash", (dir + "/full.sh").c_str(), (dir + "/small").c_str(), EGGRACE_BINARY,
           prefs.c_str(), static_cast<char*>(nullptr));
    _exit(77);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(ReadAll(dir + "/.status"), "1\n");
  EXPECT_EQ(ReadAll(dir + "/.err"), "eggrace: cannot export the save to " + dir + "/small/save.json (cannot write " + dir +
                                        "/small/save.json: No space left on device)\n");
  EXPECT_EQ(ReadAll(dir + "/.kept"), "old\n");
  EXPECT_EQ(ReadAll(dir + "/.files").find(".tmp"), std::string::npos) << ReadAll(dir + "/.files");
}

}  // namespace
