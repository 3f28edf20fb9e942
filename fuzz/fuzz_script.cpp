// The headless script parser and runner on the real main stage (where the stores, the race and
// the taps are; the intro has none of them). Long runs are cut short: a
// script may ask for at most a few hundred frames in all, and never for `idle` (which runs
// until the process is stopped).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/scenes/GameScenes.h"
#include "game/state/GameState.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiLayer.h"

namespace {
bool RunsTooLong(const std::string& text) {
  std::istringstream in(text);
  long long total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string cmd, n;
    words >> cmd >> n;
    if (cmd == "idle") return true;
    if (cmd != "frames") continue;
    if (n.size() > 4) return true;
    try {
      total += std::stoll(n);
    } catch (...) {
    }
    if (total > 300) return true;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 4096 || RunsTooLong(text)) return -1;  // not added to the corpus
  game::ResetClassFields();
  {
    fuzz::QuietEngine e(std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
    engine::InstallUiLayer(e.engine);
    game::RegisterGameScenes(e.engine);
    e.engine.LoadScene("main");
    std::ostringstream out, err;
    engine::ScriptRunner runner(e.engine, out, err);
    runner.RunText(text);
  }
  game::ResetClassFields();
  return 0;
}
