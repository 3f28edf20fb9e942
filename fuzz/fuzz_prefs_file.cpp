// A damaged preferences file through the real load path: the SQLite store opens (or moves
// aside) the bytes, the preferences load, and the main stage loads its progress from them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefsStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = fuzz::ScratchDir() + "/prefs";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string path = dir + "/prefs.sqlite3";
  fuzz::WriteFile(path, data, size);
  // The store logs before the engine (and its quiet log) exists.
  static engine::LogSink* quiet = [] {
    auto* sink = new engine::LogSink;
    sink->echoErrors = false;
    return sink;
  }();
  engine::Log::SetSink(quiet);
  {
    auto storage = std::make_unique<engine::SqlitePrefsStorage>(path);
    storage->busyTimeoutMs = 0;
    fuzz::QuietEngine e(std::make_unique<engine::Preferences>(std::move(storage)));
    game::ResetClassFields();
    auto* tf = e.engine.scene().Create("GameController")->AddComponent<game::textFunc>();
    tf->loaded = true;
    tf->LoadData();
    tf->SaveData();  // what loaded is written back
    e.engine.Step();
  }
  quiet->Clear();
  engine::Log::SetSink(nullptr);
  game::ResetClassFields();
  return 0;
}
