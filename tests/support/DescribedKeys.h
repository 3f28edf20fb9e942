#pragma once
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/engine/Description.h"
#include "platform/prefs/Preferences.h"

// Every key in `stored` is a saved key of some component's description, stored as the type the
// description gives it: a key the game writes without describing it would escape the checks
// of a load and of an import.
inline void ExpectEveryKeyDescribed(const engine::PrefMap& stored) {
  for (const auto& [key, value] : stored) {
    const engine::SavedKey* k = engine::Description::FindSaved(key);
    if (!k) {
      ADD_FAILURE() << key << " is written but no description has it";
      continue;
    }
    switch (k->type) {
      case engine::SavedType::Int: EXPECT_TRUE(std::holds_alternative<int>(value)) << key; break;
      case engine::SavedType::Float: EXPECT_TRUE(std::holds_alternative<float>(value)) << key; break;
      case engine::SavedType::Text:
      case engine::SavedType::IntList: EXPECT_TRUE(std::holds_alternative<std::string>(value)) << key; break;
    }
  }
}
