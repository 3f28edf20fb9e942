#pragma once
#include <string>
#include <vector>

namespace engine {

// What the engine needs to know about the game it runs; the app gives it (app/Identity.h).
struct GameIdentity {
  std::string appId;        // the app stores' identifier, e.g. "com.example.game"
  std::string dataFolder;   // folder of the player's files under the user's data directory
  std::string windowTitle;
  std::vector<std::string> fieldTapKeys;  // keys that tap the race field (Engine::TapField)
  // The game's page on the web: where the store page opens on a platform without an app store.
  std::string webPage;
};

}  // namespace engine
