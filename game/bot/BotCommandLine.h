#pragma once
#include <cstdint>
#include <string>

#include "game/bot/PlayBot.h"

namespace engine {
class Engine;
}

namespace game::bot {

// The bot's part of the command line: --bot, --bot-style, --bot-until, --report (their rows
// are in the app's option table).
struct CommandLine {
  bool on = false;
  Options options;
  bool untilGiven = false;  // --bot-until named a milestone
};

// Plays the loaded game with the bot (frames > 0 caps the run), then quits the app as a player
// closing it (it saves). Returns the exit status.
int Play(engine::Engine& e, const CommandLine& c, uint64_t seed, int64_t frames);

}  // namespace game::bot
