#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "game/bot/PlayBot.h"

namespace engine {
class Engine;
}

namespace game::bot {

// The bot's part of the command line: --bot, --bot-style, --bot-until, --report.
struct CommandLine {
  bool on = false;
  Options options;
  bool untilGiven = false;  // --bot-until named a milestone
};

// The lines of the usage text for the bot's options.
extern const char* const kUsage;

// Whether arg is one of the bot's options. If it is, `value` fetches its argument (null when
// missing, and that was said) and `ok` tells whether it parsed; a bad value is said on stderr.
bool ParseOption(const std::string& arg, const std::function<const char*()>& value, CommandLine& c, bool& ok);

// Plays the loaded game with the bot (frames > 0 caps the run), then quits the app as a player
// closing it (it saves). Returns the exit status.
int Play(engine::Engine& e, const CommandLine& c, uint64_t seed, int64_t frames);

}  // namespace game::bot
