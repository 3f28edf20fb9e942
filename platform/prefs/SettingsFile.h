#pragma once
#include <string>

namespace engine {

// The player's settings, kept apart from the preferences store (a new race or the ending may
// clear every preference; the settings stay).
struct AppSettings {
  float musicVolume = 1;  // 0..1
  float soundVolume = 1;  // 0..1
  bool muted = false;
  bool operator==(const AppSettings&) const = default;
};

// The settings file: one "name value" line per setting. A missing file gives the defaults
// quietly; a damaged one (an unknown name, a value that does not parse or lies outside its
// range) gives the defaults and one error line, and the next save replaces it.
AppSettings LoadSettings(const std::string& path);
// Written whole through a temporary file; false (and one error line) when it cannot be.
bool SaveSettings(const std::string& path, const AppSettings& settings);

}  // namespace engine
