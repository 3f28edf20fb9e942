#include "platform/prefs/PrefsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

PrefsFileLock::~PrefsFileLock() { Release(); }

void PrefsFileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

PrefsFileLock::Result PrefsFileLock::Acquire(const std::string& prefsPath, std::string* why) {
  Release();
  const std::string path = LockPath(prefsPath);
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (why) *why = "cannot create " + path + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) {
      if (why) *why = "another copy of the game is using " + prefsPath;
      return Result::HeldElsewhere;
    }
    if (why) *why = "cannot lock " + path + ": " + std::strerror(err);
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace engine
