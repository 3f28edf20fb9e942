#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

// The bits of a value as another type of the same size (the library of the browser's
// compiler has no std::bit_cast yet).
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> && std::is_trivially_copyable_v<To>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// std::to_chars(first, last, v) of a float: the shortest text that reads back as v, fixed or
// scientific, whichever is shorter (fixed on a tie). Returns the end of the text, or nullptr
// when it does not fit. The browser's C++ library lacks the float overloads; elsewhere this
// is the library's own.
char* ShortestFloatChars(char* first, char* last, float v);
// std::to_chars(first, last, v, std::chars_format::scientific, precision).
char* ScientificFloatChars(char* first, char* last, float v, int precision);

// The same two built on printf, as the browser build uses them (here so that the desktop
// tests hold them to the library's).
char* PrintfShortestFloatChars(char* first, char* last, float v);
char* PrintfScientificFloatChars(char* first, char* last, float v, int precision);

}  // namespace engine
