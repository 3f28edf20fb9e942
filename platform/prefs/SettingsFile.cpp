#include "platform/prefs/SettingsFile.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/AtomicFile.h"

namespace engine {

namespace {
bool ParseVolume(const std::string& text, float& out) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1) return false;
  out = v;
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  if (text != "true" && text != "false") return false;
  out = text == "true";
  return true;
}

// Reads the whole text; false at the first line that is not a known, valid setting.
bool Parse(std::istream& in, AppSettings& s, std::string& why) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t sp = line.find(' ');
    const std::string name = line.substr(0, sp);
    const std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    bool ok = false;
    if (name == "musicVolume") ok = ParseVolume(value, s.musicVolume);
    else if (name == "soundVolume") ok = ParseVolume(value, s.soundVolume);
    else if (name == "muted") ok = ParseBool(value, s.muted);
    if (!ok) {
      why = "line " + std::to_string(n) + " (" + line.substr(0, 40) + ")";
      return false;
    }
  }
  return true;
}
}  // namespace

AppSettings LoadSettings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  AppSettings s;
  std::string why;
  if (!Parse(in, s, why)) {
    Log::Error("settings: " + path + " is damaged at " + why + "; using the default settings");
    return {};
  }
  return s;
}

bool SaveSettings(const std::string& path, const AppSettings& s) {
  char music[32], sound[32];
  std::snprintf(music, sizeof music, "%.3f", static_cast<double>(s.musicVolume));
  std::snprintf(sound, sizeof sound, "%.3f", static_cast<double>(s.soundVolume));
  std::string text = std::string("musicVolume ") + music + "\nsoundVolume " + sound + "\nmuted " +
                     (s.muted ? "true" : "false") + "\n";
  std::string why;
  if (WriteFileAtomically(path, text, why)) return true;
  Log::Error("settings: could not store " + path + ": " + why);
  return false;
}

}  // namespace engine
