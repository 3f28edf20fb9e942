#pragma once
#include <cstdint>
#include <string>

namespace game {

// Readouts that the main stage and the final stage format alike.

// The race position in the player's language: units of a hundred million and of ten thousand
// (the "STRING_007" and "STRING_008" texts, a zero group left out) for Korean, Japanese and
// Chinese, grouped digits otherwise. `scratch` is the caller's 64-bit working value; it ends
// as the remainder below ten thousand in the grouped-unit languages.
std::string RacePositionText(int score, int64_t& scratch);

// The speed label: the speed rounded to two decimals at most, then "μm/sec".
std::string SpeedLabelText(float speed);

}  // namespace game
