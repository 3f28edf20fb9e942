#pragma once

namespace engine {
class Engine;
class ScriptRunner;
}  // namespace engine

namespace app {

// The script command `ads reward|unavailable|fail|close`: how the next video of the local
// break card ends. Refused (as a script error) where the ad service is another one.
void AddAdsScriptCommand(engine::ScriptRunner& runner, engine::Engine& e);

}  // namespace app
