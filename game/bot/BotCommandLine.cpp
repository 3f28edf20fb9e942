#include "game/bot/BotCommandLine.h"

#include <cstdio>
#include <iostream>

#include "platform/engine/Engine.h"
#include "platform/core/Utf8.h"

namespace game::bot {

const char* const kUsage =
    "  --bot                 with --headless: a bot plays the game (see --bot-style, --report)\n"
    "  --bot-style STYLE     casual (about 3 taps a second, in bursts) or focused (about 7)\n"
    "  --bot-until MILESTONE stop when the bot reaches MILESTONE (first-fever, position-300M, ...)\n"
    "  --report DIR          write the bot's report.md, report.json and position.svg into DIR\n";

bool ParseOption(const std::string& arg, const std::function<const char*()>& value, CommandLine& c, bool& ok) {
  ok = true;
  if (arg == "--bot") {
    c.on = true;
  } else if (arg == "--bot-style") {
    const char* v = value();
    if (!v) return ok = false, true;
    const std::string s = v;
    if (s == "casual") c.options.style = Style::Casual;
    else if (s == "focused") c.options.style = Style::Focused;
    else {
      std::fprintf(stderr, "eggrace: --bot-style takes casual or focused, not %s\n", engine::Quote(s).c_str());
      ok = false;
    }
  } else if (arg == "--bot-until") {
    const char* v = value();
    if (!v) return ok = false, true;
    if (!IsMilestoneId(v)) {
      std::string all;
      for (const auto& id : MilestoneIds()) all += (all.empty() ? "" : ", ") + id;
      std::fprintf(stderr, "eggrace: --bot-until takes one of %s; not %s\n", all.c_str(), engine::Quote(v).c_str());
      ok = false;
    } else {
      c.options.until = v;
      c.untilGiven = true;
    }
  } else if (arg == "--report") {
    const char* v = value();
    if (!v) return ok = false, true;
    if (*v == '\0') {
      std::fprintf(stderr, "eggrace: --report needs a folder, not an empty text\n");
      ok = false;
    } else {
      c.options.reportDir = v;
    }
  } else {
    return false;
  }
  return true;
}

int Play(engine::Engine& e, const CommandLine& c, uint64_t seed, int64_t frames) {
  Options o = c.options;
  o.seed = seed;
  if (frames > 0) o.maxFrames = frames;
  // A frame cap without a milestone plays exactly that long; otherwise the whole game.
  if (frames > 0 && !c.untilGiven) o.until.clear();
  o.progress = &std::cout;
  PlayBot bot(e, o);
  const int status = bot.Run();
  e.AppQuit();
  return status;
}

}  // namespace game::bot
