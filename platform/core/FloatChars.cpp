#include "platform/core/FloatChars.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

char* Put(char* first, char* last, const std::string& s) {
  if (static_cast<size_t>(last - first) < s.size()) return nullptr;
  std::memcpy(first, s.data(), s.size());
  return first + s.size();
}

// printf's %e is exact in the C libraries we build with (musl, glibc): correctly rounded digits.
std::string Scientific(float v, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(v));
  return buf;
}

}  // namespace

char* PrintfScientificFloatChars(char* first, char* last, float v, int precision) {
  return Put(first, last, Scientific(v, precision));
}

char* PrintfShortestFloatChars(char* first, char* last, float v) {
  if (std::isnan(v)) return Put(first, last, std::signbit(v) ? "-nan" : "nan");
  if (std::isinf(v)) return Put(first, last, v < 0 ? "-inf" : "inf");
  if (v == 0) return Put(first, last, std::signbit(v) ? "-0" : "0");
  // The fewest significant digits that read back as the same float.
  std::string sci;
  for (int p = 0; p < 9; ++p) {
    sci = Scientific(v, p);
    if (std::strtof(sci.c_str(), nullptr) == v) break;
  }
  // sci is [-]d[.ddd]e(+|-)XX: its digits and exponent, then both forms.
  const bool negative = sci[0] == '-';
  const size_t e = sci.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string fixed = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= n) {
    // A whole number is written out exactly (as the C++ library does), not padded with zeros:
    // the same length, so the choice below stays.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    fixed = buf;
  } else {
    fixed += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  }
  return Put(first, last, fixed.size() <= sci.size() ? fixed : sci);
}

#if defined(__EMSCRIPTEN__)

char* ShortestFloatChars(char* first, char* last, float v) { return PrintfShortestFloatChars(first, last, v); }

char* ScientificFloatChars(char* first, char* last, float v, int precision) {
  return PrintfScientificFloatChars(first, last, v, precision);
}

#else

char* ShortestFloatChars(char* first, char* last, float v) {
  auto r = std::to_chars(first, last, v);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

char* ScientificFloatChars(char* first, char* last, float v, int precision) {
  auto r = std::to_chars(first, last, v, std::chars_format::scientific, precision);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

#endif

}  // namespace engine
