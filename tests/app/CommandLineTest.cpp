// The option table: parsing, --help and the manual page read the same rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using eggrace::Arg;
using eggrace::OptionRow;
using eggrace::Options;

// Parses `args` with `table`; the lines written to stdout and stderr are returned beside the status.
struct Parsed {
  int status;
  std::string out, err;
  Options o;
};

std::string Drain(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

Parsed Parse(std::span<const OptionRow> table, std::vector<const char*> args) {
  args.insert(args.begin(), "eggrace");
  Parsed p;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  p.status = eggrace::ParseCommandLine(table, static_cast<int>(args.size()), args.data(), p.o, out, err);
  p.out = Drain(out);
  p.err = Drain(err);
  return p;
}

TEST(CommandLine, EveryOptionIsInTheHelpTheManualPageAndTheReadme) {
  const std::string help = eggrace::UsageText(eggrace::OptionTable());
  const std::string man = eggrace::ManPage(eggrace::OptionTable(), "9.9");
  std::ifstream in(std::string(EGGRACE_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(readme.empty());
  std::set<std::string> names;
  for (const OptionRow& r : eggrace::OptionTable()) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(names.insert(r.name).second) << "named twice";
    EXPECT_NE(help.find(std::string("  ") + r.name + (r.arg == Arg::None ? "" : " ")), std::string::npos);
    std::string roffName;
    for (const char* c = r.name; *c; ++c) roffName += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(man.find(".B " + roffName), std::string::npos);
    EXPECT_NE(readme.find(std::string("| `") + r.name), std::string::npos) << "no row in the README's table";
    EXPECT_EQ(r.arg == Arg::None, r.argName == nullptr);
    EXPECT_EQ(r.arg == Arg::None, r.needs == nullptr);
  }
  std::istringstream lines(help);
  for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 80u) << l;
  // roff: no line of text may start with a control character.
  std::istringstream manLines(man);
  for (std::string l; std::getline(manLines, l);)
    if (!l.empty() && l[0] == '\'') ADD_FAILURE() << l;
  EXPECT_NE(man.find(".TH EGGRACE 6 \"\" \"eggrace 9.9\""), std::string::npos);
  for (const eggrace::EnvironmentRow& e : eggrace::EnvironmentTable()) {
    EXPECT_NE(help.find(std::string("  ") + e.name + " "), std::string::npos) << e.name;
    EXPECT_NE(man.find(std::string(".B ") + e.name), std::string::npos) << e.name;
  }
}

TEST(CommandLine, HelpAndVersionGoToStdoutAndStopTheRun) {
  for (const char* flag : {"--help", "-h"}) {
    Parsed p = Parse(eggrace::OptionTable(), {"--headless", flag, "--bogus"});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, eggrace::UsageText(eggrace::OptionTable()));
    EXPECT_EQ(p.err, "");
  }
  Parsed v = Parse(eggrace::OptionTable(), {"--version", "--bogus"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "eggrace " EGGRACE_VERSION "\n");
  EXPECT_EQ(v.err, "");
}

// An optional argument is the next word unless that is an option; a later row's rules are the
// same as the game's own.
TEST(CommandLine, OptionalArgumentsTakeTheNextWordOnlyWhenItIsNoOption) {
  static const OptionRow table[] = {
      {"--pick", Arg::Optional, "N", "a number", "pick N (default 1)",
       [](Options& o, const char* v) -> std::string {
         o.frames = v ? std::stoll(v) : 1;
         return {};
       }},
      {"--headless", Arg::None, nullptr, nullptr, "headless",
       [](Options& o, const char*) -> std::string {
         o.headless = true;
         return {};
       }},
  };
  struct Case {
    std::vector<const char*> args;
    int64_t frames;
    bool headless;
  } cases[] = {
      {{"--pick"}, 1, false},
      {{"--pick", "3"}, 3, false},
      {{"--pick", "--headless"}, 1, true},
      {{"--headless", "--pick", "7"}, 7, true},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(table, c.args);
    EXPECT_EQ(p.status, -1) << p.err;
    EXPECT_EQ(p.o.frames, c.frames);
    EXPECT_EQ(p.o.headless, c.headless);
  }
  Parsed empty = Parse(table, {"--pick", ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "eggrace: --pick needs a number, not an empty text\n");
  EXPECT_NE(eggrace::UsageText(table).find("  --pick [N]"), std::string::npos);
}

}  // namespace
