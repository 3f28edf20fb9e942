#pragma once
// The command line: one table of options that parsing, --help and the man page all read.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "game/bot/BotCommandLine.h"

namespace eggrace {

struct Options {
  bool headless = false;
  std::string script, prefs, screenshot, scene, frameTimes, renderer, exportSave, importSave;
  bool restoreBackup = false;
  int restoreNumber = 0;  // 0: list them
  uint64_t seed = 0;
  bool seeded = false;
  int64_t frames = 0;
  bool gallery = false;
  int width = 540, height = 960;
  bool fullscreen = false;
  bool verbose = false;
  bool debug = false;
  bool ads = true;
  bool help = false;
  bool version = false;
  game::bot::CommandLine bot;
};

// Whether an option takes an argument. An optional one is the next word when that does not
// start with '-'.
enum class Arg { None, Required, Optional };

// One option. To add one: a row in OptionTable() (app/CommandLine.cpp) with its name, its
// argument, its help paragraph and the function that stores it in Options; --help and the
// man page follow. Rules between options go in CheckOptions().
struct OptionRow {
  const char* name;   // "--seed"
  Arg arg;
  const char* argName;  // as shown in the help: "N", "FILE"; null for Arg::None
  const char* needs;    // the argument in a refusal: "--seed needs a number"
  const char* help;     // one paragraph; --help wraps it, the man page fills it
  // Stores the option (value is null for Arg::None and an optional argument not given).
  // Returns an empty text when accepted, else why not, said after the option's name.
  std::string (*apply)(Options& o, const char* value);
};

// An environment variable the game reads, for --help and the man page.
struct EnvironmentRow {
  const char* name;
  const char* help;
};

std::span<const OptionRow> OptionTable();
std::span<const EnvironmentRow> EnvironmentTable();

// Reads argv into `o` with `table`. Returns -1 when the run goes on, else the exit status: 0
// after --help (printed to `out`), 2 after a refusal (one line on `err`).
int ParseCommandLine(std::span<const OptionRow> table, int argc, const char* const* argv, Options& o,
                     std::FILE* out, std::FILE* err);

// Rules between options (--bot plays headless, a screenshot needs a window, ...): an empty
// text when the options go together, else the refusal without the "eggrace: " prefix.
std::string CheckOptions(const Options& o);

// The --help text.
std::string UsageText(std::span<const OptionRow> table);
// The manual page (roff, section 6).
std::string ManPage(std::span<const OptionRow> table, const std::string& version);

}  // namespace eggrace
