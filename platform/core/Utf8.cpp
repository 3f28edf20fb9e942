/*
 * Checks, repairs and quotes UTF-8 text, one sequence at a time. SequenceLength decides what is
 * well formed, and the loops step through the text by the length it returns. Excerpt repairs its
 * input first, so its own loop never meets a length of 0, which would stop it advancing.
 */
#include "platform/core/Utf8.h"

#include <cstddef>

namespace engine {

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when the byte there starts none.
size_t SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed; this check also keeps the reads
  // below within bounds.
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips a single byte, so a valid character after a broken lead byte survives: the bytes C3
      // 41 become U+FFFD followed by "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string Excerpt(std::string_view text, size_t max) {
  const std::string valid = ValidUtf8(text);
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < valid.size(); ++chars) {
    // Reached only while another character remains, so a text of exactly max characters gets no
    // dots. An escape such as \x0a counts as one character.
    if (chars == max) return out + "...";
    const unsigned char c = static_cast<unsigned char>(valid[i]);
    const size_t n = SequenceLength(valid, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out.append(valid, i, n);
    }
    i += n;
  }
  return out;
}

std::string Quote(std::string_view text) { return "'" + Excerpt(text) + "'"; }

}  // namespace engine
