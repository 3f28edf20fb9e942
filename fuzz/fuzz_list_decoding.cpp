// The integer-list texts of saved progress ("1,0,2"): decoding any text, and loading it as
// each list key of a save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Decoding and encoding again is stable: the encoded list decodes to itself.
  const std::vector<int> list = game::textFunc::SetArray(text);
  const std::string encoded = game::textFunc::SetString(list);
  if (game::textFunc::SetArray(encoded) != list) __builtin_trap();

  static fuzz::QuietEngine* e = new fuzz::QuietEngine(
      std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
  game::ResetClassFields();
  auto& prefs = e->engine.prefs();
  for (const char* key : {"storeStatue", "swimStoreStatue", "dicStatue"}) prefs.SetString(key, text);
  auto* tf = e->engine.scene().Create("GameController")->AddComponent<game::textFunc>();
  tf->LoadData();
  e->engine.scene().Destroy(&tf->object());
  e->engine.Step();
  e->engine.log.Clear();
  return 0;
}
