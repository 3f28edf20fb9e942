#pragma once
#include <string>

namespace engine {

// Keeps a second copy of the game off a preferences file that one copy is using: an exclusive
// lock (flock) on PATH + ".lock", held while this object lives. The system drops it when the
// process ends in any way, a crash or SIGKILL included, so a stale lock file never blocks.
// Only the app takes it; code that shares a file on purpose (tests) opens the storage directly.
class PrefsFileLock {
 public:
  enum class Result { Locked, HeldElsewhere, Unavailable };
  PrefsFileLock() = default;
  PrefsFileLock(const PrefsFileLock&) = delete;
  PrefsFileLock& operator=(const PrefsFileLock&) = delete;
  ~PrefsFileLock();
  // Unavailable: the lock file cannot be made (an unusable folder); `why` says so.
  Result Acquire(const std::string& prefsPath, std::string* why = nullptr);
  void Release();
  static std::string LockPath(const std::string& prefsPath) { return prefsPath + ".lock"; }

 private:
  int fd_ = -1;
};

}  // namespace engine
