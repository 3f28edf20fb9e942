#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Round to the nearest integer, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
int RoundToInt(float v);
int RoundToInt(double v);

// Linear map in single precision, no clamping: takes a1 to b1 and a2 to b2.
float Map(float s, float a1, float a2, float b1, float b2);

// Separators of the current number format. Invariant by default.
struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  static NumberFormat& Current();
  // The common convention of a language code, with Latin digits ("de": "." groups and ","
  // decimals; "fr", "ru": narrow no-break space groups and "," decimals). Unknown codes get
  // the invariant form.
  static NumberFormat ForCode(std::string_view code);
};

// Plain decimal form with a leading minus for negatives.
std::string IntText(int64_t v);
// General form, at most seven significant digits, no trailing zeros, no group separators:
// 200, 10.5, 18.56. Uses the current decimal separator.
std::string DecimalText(float v);
// The pattern "{0:#,###0}": all digits grouped in threes with the current group separator,
// at least one digit, a leading minus for negatives.
std::string GroupedText(int64_t v);

}  // namespace engine
