#include "platform/core/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/core/FloatChars.h"

namespace engine {

namespace {

// Ties to even without depending on the floating-point rounding mode. Every float and every
// double inside the int range has an exactly representable fractional part, so the
// comparisons with 0.5 are exact.
int RoundHalfEven(double d) {
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
  double f = std::floor(d);
  double frac = d - f;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(f);
}

// The general form: plain digits while the exponent is within [-5, 7), as seven significant
// digits allow; outside it the exponent form ("1.234568E+07", "1E-05").
constexpr int kMaxPlainExponent = 7;
constexpr int kMinPlainExponent = -4;

}  // namespace

int RoundToInt(float v) { return RoundHalfEven(static_cast<double>(v)); }
int RoundToInt(double v) { return RoundHalfEven(v); }

float Map(float s, float a1, float a2, float b1, float b2) {
  // Each step is rounded to float on purpose: positions and sorting orders computed from it
  // must match the single-precision results the game was tuned with.
  float offset = s - a1;
  float span = b2 - b1;
  float scaled = offset * span;
  float ratio = scaled / (a2 - a1);
  return ratio + b1;
}

NumberFormat& NumberFormat::Current() {
  static NumberFormat format;
  return format;
}

NumberFormat NumberFormat::ForCode(std::string_view code) {
  static constexpr const char* kNarrowNoBreakSpace = "\xE2\x80\xAF";  // U+202F
  NumberFormat f;
  if (code == "de" || code == "es" || code == "pt") {
    f.groupSeparator = ".";
    f.decimalSeparator = ",";
  } else if (code == "fr" || code == "ru") {
    f.groupSeparator = kNarrowNoBreakSpace;
    f.decimalSeparator = ",";
  }
  return f;
}

std::string IntText(int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;  // 24 characters always hold an int64
  return std::string(buf, end);
}

std::string DecimalText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";  // also -0: a label never shows "-0"

  // Seven significant digits, correctly rounded from the float's exact value, in a form that
  // does not depend on the C locale: "d.dddddde+XX".
  char buf[32];
  char* end = ScientificFloatChars(buf, buf + sizeof buf, v, 6);
  if (!end) return "NaN";
  std::string_view sci(buf, static_cast<size_t>(end - buf));

  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const std::string& sep = NumberFormat::Current().decimalSeparator;
  std::string out = negative ? "-" : "";
  if (exponent >= kMaxPlainExponent || exponent < kMinPlainExponent) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += sep + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    std::string e = IntText(std::abs(exponent));
    if (e.size() < 2) e.insert(0, 1, '0');
    return out + e;
  }
  if (exponent < 0) {
    out += "0" + sep;
    out.append(static_cast<size_t>(-exponent - 1), '0');
    return out + digits;
  }
  const size_t intDigits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= intDigits) {
    out += digits;
    out.append(intDigits - digits.size(), '0');
    return out;
  }
  return out + digits.substr(0, intDigits) + sep + digits.substr(intDigits);
}

std::string GroupedText(int64_t v) {
  // Magnitude in unsigned arithmetic so that INT64_MIN does not overflow.
  const uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
  (void)ec;
  const std::string_view digits(buf, static_cast<size_t>(end - buf));
  const std::string& sep = NumberFormat::Current().groupSeparator;

  std::string out = v < 0 ? "-" : "";
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out += digits.substr(0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += sep;
    out += digits.substr(i, 3);
  }
  return out;
}

}  // namespace engine
