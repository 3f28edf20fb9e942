#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/Description.h"
#include "platform/script/ScriptRunner.h"
#include "platform/engine/StateRegistry.h"
#include "platform/core/Utf8.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class Counter : public Component {
  ENGINE_COMPONENT(Counter)
 public:
  static inline int hits = 0;
  void Hit(int n) { hits += n; }
};
const Description Counter::description{kTypeName, {
    Bind("Hit", &Counter::Hit),
}};

struct Runner : ::testing::Test {
  TestEngine t;
  std::ostringstream out, err;
  ScriptRunner runner{t.engine, out, err};
  Runner() {
    Counter::hits = 0;
    auto* o = t.scene().Create("thing");
    o->AddComponent<Counter>();
    auto* b = o->AddComponent<Button>();
    b->onClick.push_back({o, "Counter", "Hit", 5});
    t.scene().primaryButton = o;
  }
};

TEST_F(Runner, RunsFramesAndDumpsJson) {
  int value = 3;
  State().Add("test.value", &value, this);
  ASSERT_EQ(runner.RunText("frames 120\nset test.value 9\ntap\npress thing\ncall Counter.Hit 2\n"
                           "pref name text two words\npref n int 4\ndump\n"),
            0);
  State().RemoveOwner(this);
  auto j = nlohmann::json::parse(out.str());
  EXPECT_EQ(j["frame"], 120);
  EXPECT_EQ(j["state"]["test.value"], 9);
  EXPECT_EQ(j["prefs"]["name"], "two words");
  EXPECT_EQ(j["prefs"]["n"], 4);
  EXPECT_EQ(Counter::hits, 12);
  EXPECT_TRUE(err.str().empty());
}

TEST_F(Runner, ErrorsNameTheLineAndStopBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* where;
    int framesRun;
  } cases[] = {
      {"frames 10\njump\n", "script:2: unknown command 'jump'", 0},
      {"frames ten\n", "script:1: 'ten' is not a whole number", 0},
      {"frames 5\npress nobody\nframes 5\n", "script:2: no active object named 'nobody'", 5},
      {"frames 5\ncall Counter.Nope\n", "script:2: component 'Counter' has no handler 'Nope'", 5},
      {"set missing.field 1\n", "script:1: unknown field 'missing.field'", 0},
      {"# comment\n\npref k int 1.5\n", "script:3: '1.5' is not a 32-bit integer", 0},
      {"call Ghost.Run\n", "script:1: no active component 'Ghost'", 0},
  };
  for (auto& c : cases) {
    TestEngine fresh;
    std::ostringstream o, e;
    auto* obj = fresh.scene().Create("thing");
    obj->AddComponent<Counter>();
    ScriptRunner r(fresh.engine, o, e);
    EXPECT_EQ(r.RunText(c.script), 2) << c.script;
    EXPECT_NE(e.str().find(c.where), std::string::npos) << e.str();
    EXPECT_EQ(fresh.engine.clock.frameCount, c.framesRun) << c.script;
    EXPECT_TRUE(fresh.data->empty()) << "nothing saved after a script error";
  }
}

TEST_F(Runner, IdleRunsFramesUntilTheAppIsStopped) {
  int frames = 0;
  runner.afterFrame = [&] {
    if (++frames == 500) t.engine.RequestQuit();  // e.g. the window closed
  };
  ASSERT_EQ(runner.RunText("frames 10\nidle\ndump\n"), 0) << err.str();
  EXPECT_EQ(frames, 500);
  EXPECT_EQ(t.engine.clock.frameCount, 500);
  EXPECT_TRUE(out.str().empty()) << "nothing after idle runs";
  EXPECT_TRUE(runner.quit());
}

TEST_F(Runner, EndOfScriptSavesLikeQuitting) {
  ASSERT_EQ(runner.RunText("pref Scene int 1\n"), 0);
  EXPECT_EQ(std::get<int>(t.data->at("Scene")), 1);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE3\x81\x82 \xF0\x9F\xA5\x9A", "\xE3\x81\x82 \xF0\x9F\xA5\x9A"},  // kept as they are
      {"a\xFF" "b", "a" + r + "b"},
      {"cut \xE3\x81", "cut " + r + r},
      {"\x80\x80", r + r},                   // stray continuation bytes
      {"\xC0\xAF", r + r},                   // overlong '/'
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidUtf8(c.in), c.out) << ::testing::PrintToString(c.in);
    EXPECT_TRUE(IsValidUtf8(ValidUtf8(c.in)));
  }
}

// Bad bytes in a stored text, a label or a log line leave as U+FFFD; the dump goes on.
TEST_F(Runner, DumpReplacesMalformedTextAndGoesOn) {
  auto* label = t.scene().Create("label")->AddComponent<TextLabel>();
  label->text = "score \xFF";
  Log::Error("saved name is \xC3");
  t.engine.prefs().SetString("fromFile", "caf\xE9");
  ASSERT_EQ(runner.RunText("pref name text bad \xFE\xFF bytes\ndump\nframes 2\ndump\n"), 0) << err.str();
  std::istringstream lines(out.str());
  std::string first, second;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second)) << "the run went on after the dump";
  auto j = nlohmann::json::parse(first);
  EXPECT_EQ(j["prefs"]["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
  EXPECT_EQ(j["prefs"]["fromFile"], "caf\xEF\xBF\xBD");
  EXPECT_EQ(j["labels"]["label"], "score \xEF\xBF\xBD");
  bool logged = false;
  for (auto& l : j["log"]) logged |= l["text"] == "saved name is \xEF\xBF\xBD";
  EXPECT_TRUE(logged) << j["log"].dump();
  EXPECT_EQ(nlohmann::json::parse(second)["frame"], 2);
}

// A script error quotes the offending text: control bytes escaped, at most 80 characters.
TEST_F(Runner, ErrorsQuoteTheOffendingTextEscapedAndShort) {
  struct Case {
    std::string script, message;
  } cases[] = {
      {"jump\x1b[2J\n", "script:1: unknown command 'jump\\x1b[2J'"},
      {"frames 1\x07\n", "script:1: '1\\x07' is not a whole number"},
      {"frames " + std::string(200, '9') + "\n", "script:1: '" + std::string(80, '9') + "...' is not a whole number"},
      {"frames \xFF\n", "script:1: '\xEF\xBF\xBD' is not a whole number"},
  };
  for (const Case& c : cases) {
    TestEngine fresh;
    std::ostringstream o, e;
    ScriptRunner r(fresh.engine, o, e);
    EXPECT_EQ(r.RunText(c.script), 2);
    EXPECT_EQ(e.str(), c.message + "\n");
  }
}

}  // namespace
