#pragma once
#include <map>
#include <string>

#include "platform/prefs/Preferences.h"

namespace engine {

// Saved values as a small versioned JSON file that a player can keep or move to another device:
//   {"format": FORMAT, "version": 1,
//    "keys": {"myPoint": {"int": 5}, "autoSpeed": {"float": 1.5}, "language": {"text": "en"}}}
// A float that is not finite (a damaged value, repaired when the game loads it) is kept as its
// bit pattern: {"floatBits": 2143289344}. Every float round-trips exactly.
constexpr int kSaveFileVersion = 1;
constexpr size_t kMaxSaveFileBytes = 1 << 20;

std::string SaveToJson(const PrefMap& values, const std::string& format);

// Checks a save file's text completely before anything is used: the format and version, and
// every key and value. Returns false with a reason (one line) for a damaged or foreign file.
bool SaveFromJson(const std::string& text, const std::string& format, PrefMap& out,
                  std::string& why);

}  // namespace engine
