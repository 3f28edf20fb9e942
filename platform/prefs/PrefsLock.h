#pragma once
#include <string>
#include <vector>

namespace engine {

// Keeps a second copy of the game off a preferences file that one copy is using: an exclusive
// lock (flock) on a lock file named from the file's identity (its device and inode), so every
// name of one file (hard links, symlinks) shares one lock. The lock file lives in `lockFolder`
// when one is given (the app's per-user runtime folder, shared by files in any folder), else
// beside the file itself (its real folder, symlinks followed). The system drops the lock when
// the process ends in any way, a crash or SIGKILL included, so a stale lock file never blocks;
// a released lock removes its file. Nothing is locked on the database file itself: SQLite's
// own locks there would go with any second descriptor closed. Only the app takes it; code that
// shares a file on purpose (tests) opens the storage directly.
class PrefsFileLock {
 public:
  enum class Result { Locked, HeldElsewhere, Unavailable };
  PrefsFileLock() = default;
  PrefsFileLock(const PrefsFileLock&) = delete;
  PrefsFileLock& operator=(const PrefsFileLock&) = delete;
  ~PrefsFileLock();
  // Makes the file (empty) when there is none, so that it has an identity to lock.
  // Unavailable: the path is no file, or its folder or the lock cannot be made; `why` says so.
  Result Acquire(const std::string& prefsPath, std::string* why = nullptr, const std::string& lockFolder = "");
  // Also locks `file`, a copy about to be renamed over the locked file, so that the lock holds
  // across the rename (a new identity at the same name). False when it cannot be held.
  bool Follow(const std::string& file, std::string* why = nullptr);
  void Release();
  // Acquire made the file: it is a new, empty store.
  bool createdFile() const { return created_; }
  // Removes the file that Acquire made (a run that refuses the file leaves nothing behind).
  void DiscardCreatedFile();

 private:
  Result LockIdentityOf(const std::string& file, std::string* why);
  struct Held {
    int fd;
    std::string path;
  };
  std::vector<Held> held_;
  std::string lockFolder_;
  std::string file_;
  bool created_ = false;
};

}  // namespace engine
