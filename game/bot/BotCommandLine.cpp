#include "game/bot/BotCommandLine.h"

#include <iostream>

#include "platform/engine/Engine.h"

namespace game::bot {

int Play(engine::Engine& e, const CommandLine& c, uint64_t seed, int64_t frames) {
  Options o = c.options;
  o.seed = seed;
  if (frames > 0) o.maxFrames = frames;
  // A frame cap without a milestone plays exactly that long; otherwise the whole game.
  if (frames > 0 && !c.untilGiven) o.until.clear();
  o.progress = &std::cout;
  o.errors = &std::cerr;
  PlayBot bot(e, o);
  const int status = bot.Run();
  e.AppQuit();
  return status;
}

}  // namespace game::bot
