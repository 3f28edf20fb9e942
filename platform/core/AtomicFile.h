#pragma once
#include <string>

namespace engine {

// Writes text to a file through a temporary one beside it, renamed into place, so that the
// file is either whole or untouched. On failure `why` says what went wrong.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& why);

}  // namespace engine
