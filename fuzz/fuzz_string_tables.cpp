// Loading the string tables: any bytes as a language's UI table, then looking texts up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/locale/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = fuzz::ScratchDir() + "/strings";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir + "/en", ec);
  fs::create_directories(dir + "/ja", ec);
  // The same bytes as the English table and as a part file of another language.
  fuzz::WriteFile(dir + "/en/UI.json", data, size);
  fuzz::WriteFile(dir + "/ja/UI.fuzz.json", data, size);
  static engine::LogSink* sink = [] {
    auto* s = new engine::LogSink;
    s->echoErrors = false;
    return s;
  }();
  engine::Log::SetSink(sink);
  engine::Localization loc;
  loc.LoadTables(dir);
  for (const auto& id : loc.AvailableLocales()) {
    loc.SetSelectedLocale(id);
    for (const auto& key : loc.Keys(id.code(), "UI")) loc.GetLocalizedString(key);
    loc.GetLocalizedString("STRING_004");
  }
  sink->Clear();
  engine::Log::SetSink(nullptr);
  return 0;
}
