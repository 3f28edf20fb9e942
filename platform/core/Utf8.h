#pragma once
#include <string>
#include <string_view>

namespace engine {

// The text with every byte that is not part of well-formed UTF-8 (stray continuation bytes,
// cut sequences, overlong forms, surrogates, code points past U+10FFFF) replaced by U+FFFD,
// one replacement per bad byte. Text leaving the game (dumps, labels, log lines) goes through
// this, so one bad stored text cannot stop a run.
std::string ValidUtf8(std::string_view text);

// Whether the text is well-formed UTF-8 already.
bool IsValidUtf8(std::string_view text);

// A text as it is quoted in a message: control bytes, '"' and '\\' escaped (\x1b, \", \\),
// malformed UTF-8 replaced, and cut after `max` characters with "..." (never inside a character).
std::string Excerpt(std::string_view text, size_t max = 80);
// The excerpt in single quotes, as error lines quote an offending text: 'ten'.
std::string Quote(std::string_view text);

}  // namespace engine
