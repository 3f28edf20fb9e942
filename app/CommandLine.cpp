#include "app/CommandLine.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/bot/PlayBot.h"
#include "platform/core/Utf8.h"
#include "platform/prefs/SqlitePrefsStorage.h"

namespace eggrace {

namespace {

// A whole number without sign or spaces that fits `out`; anything else (overflow included) fails.
template <class T>
bool ParseCount(std::string_view s, T& out) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Not(const char* v) { return engine::Quote(v); }

// A file the option names: kept as given.
template <std::string Options::*field>
std::string Path(Options& o, const char* v) {
  o.*field = v;
  return {};
}

template <bool Options::*field>
std::string Flag(Options& o, const char*) {
  o.*field = true;
  return {};
}

const OptionRow kOptions[] = {
    {"--headless", Arg::None, nullptr, nullptr, "run without a window (needs --script or --frames)",
     Flag<&Options::headless>},
    {"--script", Arg::Required, "FILE", "a file",
     "run the commands in FILE (print a JSON line per dump); with --headless no window, else in the "
     "window (the script's screenshot FILE works)",
     Path<&Options::script>},
    {"--prefs", Arg::Required, "PATH", "a path",
     "preferences file (default: $XDG_DATA_HOME/eggrace/prefs.sqlite3)", Path<&Options::prefs>},
    {"--seed", Arg::Required, "N", "a number", "seed of the random numbers",
     [](Options& o, const char* v) -> std::string {
       if (!ParseCount(v, o.seed)) return "needs a whole number from 0 to 18446744073709551615, not " + Not(v);
       o.seeded = true;
       return {};
     }},
    {"--frames", Arg::Required, "N", "a number", "run N frames, then quit",
     [](Options& o, const char* v) -> std::string {
       if (!ParseCount(v, o.frames)) return "needs a whole number from 0 to 9223372036854775807, not " + Not(v);
       return {};
     }},
    {"--screenshot", Arg::Required, "FILE", "a file",
     "window: save a PNG of the last frame to FILE (runs 1 frame unless --frames says more)",
     Path<&Options::screenshot>},
    {"--scene", Arg::Required, "NAME", "a scene name", "start in scene NAME (intro, main, final)",
     Path<&Options::scene>},
    {"--ui-gallery", Arg::None, nullptr, nullptr, "show the developer gallery of sprites, UI and languages",
     Flag<&Options::gallery>},
    {"--size", Arg::Required, "WxH", "WxH", "window size in pixels (default 540x960)",
     [](Options& o, const char* v) -> std::string {
       const std::string_view s = v;
       const size_t x = s.find('x');
       int w = 0, h = 0;
       if (x == std::string_view::npos || !ParseCount(s.substr(0, x), w) || !ParseCount(s.substr(x + 1), h) ||
           w < 90 || h < 160 || w > 16384 || h > 16384)
         return "needs WxH from 90x160 to 16384x16384, e.g. 540x960, not " + Not(v);
       o.width = w;
       o.height = h;
       return {};
     }},
    {"--fullscreen", Arg::None, nullptr, nullptr, "start in fullscreen (F11 or Alt+Enter toggles)",
     Flag<&Options::fullscreen>},
    {"--verbose", Arg::None, nullptr, nullptr,
     "print debug log lines to stderr (the folder of the game's files among them)", Flag<&Options::verbose>},
    {"--debug", Arg::None, nullptr, nullptr,
     "ten taps in the race's top-left corner open the debug panel (without it that corner is field)",
     Flag<&Options::debug>},
    {"--renderer", Arg::Required, "NAME", "a renderer name",
     "window: opengles2, opengl or software (default: the fastest)",
     [](Options& o, const char* v) -> std::string {
       for (const char* r : {"opengles2", "opengl", "software"})
         if (std::strcmp(v, r) == 0) {
           o.renderer = v;
           return {};
         }
       return "takes opengles2, opengl or software, not " + Not(v);
     }},
    {"--frame-times", Arg::Required, "FILE", "a file",
     "window: write each frame's work in ms to FILE (benchmarks)", Path<&Options::frameTimes>},
    {"--ads", Arg::Required, "local|none", "local or none",
     "rewarded videos: a short in-game break (default), or none",
     [](Options& o, const char* v) -> std::string {
       if (std::strcmp(v, "local") != 0 && std::strcmp(v, "none") != 0) return "takes local or none, not " + Not(v);
       o.ads = std::strcmp(v, "local") == 0;
       return {};
     }},
    {"--export-save", Arg::Required, "FILE", "a file",
     "write the saved game (race, collection, language) to FILE", Path<&Options::exportSave>},
    {"--import-save", Arg::Required, "FILE", "a file",
     "replace the saved game with FILE (the replaced one is kept as the newest backup beside the "
     "preferences file)",
     Path<&Options::importSave>},
    {"--restore-backup", Arg::Optional, "N", "a backup number",
     "list the backups of the saved game, or put backup N back (the save it replaces becomes the "
     "newest backup)",
     [](Options& o, const char* v) -> std::string {
       o.restoreBackup = true;
       if (v && (!ParseCount(v, o.restoreNumber) || o.restoreNumber < 1 ||
                 o.restoreNumber > engine::SqlitePrefsStorage::kBackups))
         return "takes a backup number from 1 to " + std::to_string(engine::SqlitePrefsStorage::kBackups) +
                ", not " + Not(v);
       return {};
     }},
    {"--bot", Arg::None, nullptr, nullptr, "with --headless: a bot plays the game (see --bot-style, --report)",
     [](Options& o, const char*) -> std::string {
       o.bot.on = true;
       return {};
     }},
    {"--bot-style", Arg::Required, "STYLE", "a style",
     "casual (about 3 taps a second, in bursts) or focused (about 7)",
     [](Options& o, const char* v) -> std::string {
       if (std::strcmp(v, "casual") == 0) o.bot.options.style = game::bot::Style::Casual;
       else if (std::strcmp(v, "focused") == 0) o.bot.options.style = game::bot::Style::Focused;
       else return "takes casual or focused, not " + Not(v);
       return {};
     }},
    {"--bot-until", Arg::Required, "MILESTONE", "a milestone",
     "stop when the bot reaches MILESTONE (first-fever, position-300M, ..., new-race)",
     [](Options& o, const char* v) -> std::string {
       if (!game::bot::IsMilestoneId(v)) {
         std::string all;
         for (const auto& id : game::bot::MilestoneIds()) all += (all.empty() ? "" : ", ") + id;
         return "takes one of " + all + "; not " + Not(v);
       }
       o.bot.options.until = v;
       o.bot.untilGiven = true;
       return {};
     }},
    {"--report", Arg::Required, "DIR", "a folder", "write the bot's report.md, report.json and position.svg into DIR",
     [](Options& o, const char* v) -> std::string {
       o.bot.options.reportDir = v;
       return {};
     }},
    {"--version", Arg::None, nullptr, nullptr, "print the game's version", Flag<&Options::version>},
    {"--help", Arg::None, nullptr, nullptr, "this text", Flag<&Options::help>},
};

const EnvironmentRow kEnvironment[] = {
    {"EGGRACE_ASSETS", "folder of the game's files (scenes, sprites, texts); by default ../share/eggrace "
                       "from the program's folder, else assets/ beside the program"},
    {"EGGRACE_SOUNDS", "folder of the game's sounds; by default the sounds folder of the game's files"},
    {"XDG_DATA_HOME", "where the save lives (eggrace/prefs.sqlite3 in it; default ~/.local/share)"},
};

const OptionRow* Find(std::span<const OptionRow> table, std::string_view name) {
  for (const OptionRow& r : table)
    if (name == r.name) return &r;
  if (name == "-h")
    for (const OptionRow& r : table)
      if (std::strcmp(r.name, "--help") == 0) return &r;
  return nullptr;
}

// `text` broken into lines of at most `width` characters (a longer word stands alone).
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view word = text.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Two columns: the names from column 2, the help from column 24, lines of at most 80.
void AddColumns(std::string& out, const std::string& left, std::string_view help) {
  constexpr size_t kHelpColumn = 24, kWidth = 80;
  out += "  " + left;
  size_t at = 2 + left.size();
  bool first = true;
  for (const std::string& line : Wrap(help, kWidth - kHelpColumn)) {
    if (!first || at + 1 > kHelpColumn) {
      out += '\n';
      at = 0;
    }
    out += std::string(kHelpColumn - at, ' ') + line;
    at = kHelpColumn;
    first = false;
  }
  out += '\n';
}

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }
std::span<const EnvironmentRow> EnvironmentTable() { return kEnvironment; }

int ParseCommandLine(std::span<const OptionRow> table, int argc, const char* const* argv, Options& o,
                     std::FILE* out, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const OptionRow* row = Find(table, a);
    if (!row) {
      std::fprintf(err, "eggrace: unknown option %s (--help lists them)\n", engine::Quote(a).c_str());
      return 2;
    }
    const char* value = nullptr;
    if (row->arg == Arg::Required) {
      if (i + 1 >= argc) {
        std::fprintf(err, "eggrace: %s needs %s\n", row->name, row->needs);
        return 2;
      }
      value = argv[++i];
    } else if (row->arg == Arg::Optional && i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    // No option means anything by an empty text; it is a slip in a script calling the game.
    if (value && *value == '\0') {
      std::fprintf(err, "eggrace: %s needs %s, not an empty text\n", row->name, row->needs);
      return 2;
    }
    if (std::string why = row->apply(o, value); !why.empty()) {
      std::fprintf(err, "eggrace: %s %s\n", row->name, why.c_str());
      return 2;
    }
    if (o.help) {
      std::fputs(UsageText(table).c_str(), out);
      return 0;
    }
    if (o.version) {
      std::fprintf(out, "eggrace %s\n", EGGRACE_VERSION);
      return 0;
    }
  }
  return -1;
}

std::string CheckOptions(const Options& o) {
  if (!o.exportSave.empty() && !o.importSave.empty()) return "--export-save and --import-save go in separate runs";
  if (o.restoreBackup && (!o.exportSave.empty() || !o.importSave.empty()))
    return "--restore-backup goes in a run of its own";
  if (o.restoreBackup || !o.exportSave.empty() || !o.importSave.empty()) return {};
  if (o.bot.on && (!o.headless || !o.script.empty()))
    return "--bot plays headless and alone: give --headless, without --script";
  if (!o.bot.on && !o.bot.options.reportDir.empty()) return "--report is the bot's: give --bot too";
  if (o.headless && !o.screenshot.empty())
    return "--screenshot needs a window; with --headless nothing is drawn (a script in the window can "
           "take screenshots)";
  if (o.headless && !o.frameTimes.empty()) return "--frame-times times the window; with --headless there is none";
  if (o.headless && !o.renderer.empty()) return "--renderer picks the window's; with --headless there is none";
  if (o.headless && o.script.empty() && o.frames == 0 && !o.bot.on)
    return "--headless needs --script FILE or --frames N";
  return {};
}

std::string UsageText(std::span<const OptionRow> table) {
  std::string out = "usage: eggrace [options]\n";
  AddColumns(out, "(no options)", "play in a window");
  for (const OptionRow& r : table) {
    std::string left = r.name;
    if (r.arg == Arg::Required) left += std::string(" ") + r.argName;
    if (r.arg == Arg::Optional) left += std::string(" [") + r.argName + "]";
    AddColumns(out, left, r.help);
  }
  out += "environment:\n";
  for (const EnvironmentRow& e : EnvironmentTable()) AddColumns(out, e.name, e.help);
  return out;
}

std::string ManPage(std::span<const OptionRow> table, const std::string& version) {
  std::string m;
  m += ".TH EGGRACE 6 \"\" \"eggrace " + Roff(version) + "\" \"Games\"\n";
  m += ".SH NAME\neggrace \\- race a swimming cell to the egg, one tap at a time\n";
  m += ".SH SYNOPSIS\n.B eggrace\n[\\fIoptions\\fR]\n";
  m += ".SH DESCRIPTION\n"
       "A casual tapping game: a swimming cell races about 400 million others to the egg. Taps raise "
       "its speed, overtakes earn points that buy upgrades and swim styles, and a collection of trivia "
       "fills along the way. Without options the game plays in a window; the options below also run it "
       "without one, for scripts, tests and a playing bot.\n";
  m += ".SH OPTIONS\n";
  for (const OptionRow& r : table) {
    m += ".TP\n.B " + Roff(r.name);
    if (r.arg == Arg::Required) m += std::string(" \\fI") + Roff(r.argName) + "\\fR";
    if (r.arg == Arg::Optional) m += std::string(" [\\fI") + Roff(r.argName) + "\\fR]";
    m += "\n" + Roff(r.help) + "\n";
  }
  m += ".SH ENVIRONMENT\n";
  for (const EnvironmentRow& e : EnvironmentTable()) m += ".TP\n.B " + Roff(e.name) + "\n" + Roff(e.help) + "\n";
  m += ".SH FILES\n"
       ".TP\n.I ~/.local/share/eggrace/prefs.sqlite3\n"
       "the saved game; its backups (.backup1 and on), achievements and settings lie beside it\n"
       ".TP\n.I ~/.local/share/eggrace/screenshots/\nscreenshots taken in the game\n";
  m += ".SH EXIT STATUS\n"
       ".TP\n.B 0\nthe run ended as asked\n"
       ".TP\n.B 1\nthe run could not go on: no display, the save in use by another copy, the game's files "
       "missing, a file that could not be written\n"
       ".TP\n.B 2\nthe command line was refused (one line on standard error says why)\n"
       ".TP\n.B 3\na scene file of the game is damaged\n";
  return m;
}

}  // namespace eggrace
