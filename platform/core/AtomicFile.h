#pragma once
#include <string>

namespace engine {

// Writes text to a file through a temporary one beside it (a name of its own), flushed to disk
// and renamed into place, the folder flushed after: the file is either whole or untouched, a
// crash included. A target that exists and is not a regular file (a device, a folder, a pipe,
// a symlink) is refused rather than replaced. On failure `why` says what went wrong (the
// system's reason, e.g. a full disk) and nothing is left behind.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& why);

}  // namespace engine
