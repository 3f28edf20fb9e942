// A save file for --import-save through the whole road: the file's own checks, the game's
// check of the values, then a real main stage that loads them, buys in both stores, plays and
// saves them back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/scenes/GameScenes.h"
#include "game/state/GameState.h"
#include "game/state/SaveCheck.h"
#include "platform/prefs/SaveTransfer.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::PrefMap values;
  std::string why;
  if (!engine::SaveFromJson(text, "eggrace-save", values, why)) return 0;
  const engine::StoreReport report = game::CheckSavedGame(values);
  if (report.verdict == engine::StoreVerdict::Damaged || !report.known) return 0;  // refused
  game::ResetClassFields();
  {
    auto stored = std::make_shared<engine::PrefMap>(values);
    fuzz::QuietEngine e(std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>(stored)));
    engine::InstallUiLayer(e.engine);
    game::RegisterGameScenes(e.engine);
    e.engine.LoadScene("main");
    std::ostringstream out, err;
    engine::ScriptRunner runner(e.engine, out, err);
    runner.RunText(
        "frames 2\ncall store.OpenStore\ncall store.BuyButtonCliced 0\ncall store.BuyButtonCliced 1\n"
        "call store.BuyButtonCliced 2\ncall store.BuyButtonCliced 3\ncall store.BuyButtonCliced 4\n"
        "call store.CloseStore\ncall swimStore.OpenStore\ncall swimStore.BuyButtonClicked 0\n"
        "call swimStore.BuyButtonClicked 1\ncall swimStore.BuyButtonClicked 5\ncall swimStore.CloseStore\n"
        "tap\nframes 31\ndump\n");
  }
  game::ResetClassFields();
  return 0;
}
