#include "platform/prefs/PrefsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

PrefsFileLock::~PrefsFileLock() { Release(); }

void PrefsFileLock::Release() {
  // Removed while still held: a copy that opened it meanwhile finds, once it gets the lock, that
  // the name no longer leads to its file and starts over with a new one.
  for (const Held& h : held_) {
    unlink(h.path.c_str());
    close(h.fd);
  }
  held_.clear();
  created_ = false;
}

PrefsFileLock::Result PrefsFileLock::Acquire(const std::string& prefsPath, std::string* why,
                                             const std::string& lockFolder) {
  Release();
  lockFolder_ = lockFolder;
  file_ = prefsPath;
  auto unavailable = [&](const std::string& reason) {
    if (why) *why = reason;
    return Result::Unavailable;
  };
  std::error_code ec;
  const fs::file_status st = fs::status(prefsPath, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) return unavailable(prefsPath + " is not a file");
  const fs::path parent = fs::path(prefsPath).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) return unavailable("cannot make the folder " + parent.string() + ": " + ec.message());
  }
  if (!fs::exists(st)) {
    int fd = open(prefsPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      created_ = true;
    } else if (errno != EEXIST) {
      return unavailable("cannot create " + prefsPath + ": " + std::strerror(errno));
    }
  }
  Result r = LockIdentityOf(prefsPath, why);
  if (r != Result::Locked && created_) {
    unlink(prefsPath.c_str());  // made for nothing
    created_ = false;
  }
  return r;
}

void PrefsFileLock::DiscardCreatedFile() {
  if (!created_) return;
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file_ + suffix, ec);
  created_ = false;
}

bool PrefsFileLock::Follow(const std::string& file, std::string* why) {
  const bool created = created_;
  const bool ok = LockIdentityOf(file, why) == Result::Locked;
  created_ = created;
  return ok;
}

PrefsFileLock::Result PrefsFileLock::LockIdentityOf(const std::string& file, std::string* why) {
  auto fail = [&](Result r, const std::string& reason) {
    if (why) *why = reason;
    return r;
  };
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return fail(Result::Unavailable, "cannot look at " + file + ": " + std::strerror(errno));
  std::error_code ec;
  std::string folder = lockFolder_;
  if (folder.empty()) {
    const fs::path real = fs::canonical(file, ec);
    if (ec) return fail(Result::Unavailable, "cannot follow " + file + ": " + ec.message());
    folder = real.parent_path().string();
  } else if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return fail(Result::Unavailable, "cannot make the lock folder " + folder + ": " + ec.message());
  }
  const std::string path = folder + "/.lock-" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
                           std::to_string(static_cast<unsigned long long>(st.st_ino));
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(Result::Unavailable, "cannot create " + path + ": " + std::strerror(errno));
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      const int err = errno;
      close(fd);
      if (err == EWOULDBLOCK) return fail(Result::HeldElsewhere, "another copy of the game is using " + file);
      return fail(Result::Unavailable, "cannot lock " + path + ": " + std::strerror(err));
    }
    // The holder before us may have removed the name after we opened it.
    struct stat mine {}, named {};
    if (fstat(fd, &mine) == 0 && stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino) {
      held_.push_back({fd, path});
      return Result::Locked;
    }
    close(fd);
  }
  return fail(Result::Unavailable, "cannot lock " + path);
}

}  // namespace engine
