#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

// Readouts that the main stage, the final stage and the stores format alike. Every word and
// unit around a number comes from the selected language's table; numbers are grouped as that
// language writes them.

// The race position in the player's language: units of a hundred million and of ten thousand
// (the "STRING_007" and "STRING_008" texts, a zero group left out) for Korean, Japanese and
// Chinese, grouped digits otherwise. `scratch` is the caller's 64-bit working value; it ends
// as the remainder below ten thousand in the grouped-unit languages.
std::string RacePositionText(int score, int64_t& scratch);

// The plate under the position: "<position> ahead", or the first-place text once nobody is
// ahead (position 1 or less).
std::string PositionPlateText(int score, const std::string& positionText);

// The localized pattern `key` with "{0}", "{1}", ... replaced by args. With a count, the
// entry for that count's plural form is used where the language has one.
std::string FormatText(std::string_view key, std::initializer_list<std::string> args);
std::string FormatCounted(std::string_view key, int64_t count, std::initializer_list<std::string> args);

// A whole number as the language groups it; a float that holds a whole number likewise, any
// other float in its plain decimal text.
std::string FigureText(int64_t v);
std::string FigureText(float v);

// "200,955 point": the points the player holds.
std::string PointsText(int64_t points);
// "1,200point": a price on a buy button.
std::string PriceText(float price);

// The speed label: the speed rounded to two decimals at most, then its unit.
std::string SpeedLabelText(float speed);
// The overtaking rate of the main stage, places per second.
std::string RateText(int32_t perSecond);
// Play time in hours, minutes and seconds.
std::string PlayTimeText(int seconds);

}  // namespace game
