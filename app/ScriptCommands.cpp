#include "app/ScriptCommands.h"

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/script/ScriptRunner.h"
#include "platform/services/BreakCardAds.h"

namespace app {

void AddAdsScriptCommand(engine::ScriptRunner& runner, engine::Engine& e) {
  engine::ScriptRunner::Command c;
  c.minArgs = c.maxArgs = 1;
  c.check = [](const std::vector<std::string>& args, std::string& why) {
    engine::BreakCardAds::Ending ending;
    if (engine::BreakCardAds::ParseEnding(args[0], ending)) return true;
    why = "ads takes reward, unavailable, fail or close, not '" + args[0] + "'";
    return false;
  };
  c.run = [&e](const std::vector<std::string>& args, std::string& why) {
    auto* provider = dynamic_cast<engine::BreakCardAds*>(&e.ads());
    if (!provider) {
      why = "the ad service here is not the local break card";
      return false;
    }
    engine::BreakCardAds::ParseEnding(args[0], provider->nextEnding);
    return true;
  };
  runner.AddCommand("ads", std::move(c));
}

}  // namespace app
