// Scene and prefab text through the scene builder: a file is either refused with a
// SceneFileError (which stops the game's start-up with its message) or built and run a few
// frames. The first byte picks what the rest is: a scene (which may include the shipped
// prefabs) or a prefab that a small scene includes and copies at run time.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/scenes/GameScenes.h"
#include "game/state/GameState.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/UiLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return -1;
  static const bool registered = [] {
    game::RegisterComponentTypes();
    return true;
  }();
  (void)registered;
  const bool prefab = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string prefabs = fuzz::ScratchDir() + "/prefabs";
  if (prefab) {
    std::filesystem::create_directories(prefabs);
    fuzz::WriteFile(prefabs + "/fuzzed.json", data + 1, size - 1);
    engine::SceneFiles::SetPrefabDir(prefabs);
  }
  const std::string scene = prefab ? R"({"name": "fuzz", "objects": [{"name": "a", "include": "fuzzed"}]})" : text;
  game::ResetClassFields();
  {
    fuzz::QuietEngine e(std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
    engine::InstallUiLayer(e.engine);
    e.engine.RegisterScene("fuzz", [&](engine::Scene& s) { engine::SceneFiles::BuildText(s, scene, "fuzz.json"); });
    bool built = true;
    try {
      e.engine.LoadScene("fuzz");
    } catch (const engine::SceneFileError&) {
      built = false;
    }
    if (built) {
      if (prefab) {
        try {
          engine::SceneFiles::CopyPrefab(e.engine.scene(), "fuzzed");
        } catch (const engine::SceneFileError&) {
        }
      }
      e.engine.Steps(3);
    }
  }
  engine::SceneFiles::SetPrefabDir("");
  game::ResetClassFields();
  return 0;
}
