/*
 * Writes the text to a temporary file next to the target, then renames that file over the target.
 * Failures to write, sync, close or rename all go through one lambda, which closes the descriptor
 * if it is still open and removes the temporary file.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& why) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = path + " exists and is not a regular file";
    return false;
  }
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  // The error code is passed in because close and unlink may overwrite errno.
  auto fail = [&](const std::string& what, int err) {
    why = what + ": " + std::strerror(err);
    if (fd >= 0) close(fd);
    unlink(tmp.c_str());
    return false;
  };
  // mkostemp creates the file with mode 0600, which the rename would carry over to the target.
  fchmod(fd, 0644);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write " + path, n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail("cannot write " + path, errno);
  const int closed = close(fd);
  // Marks the descriptor as closed, so that a failed close or rename does not close it again.
  fd = -1;
  if (closed != 0) return fail("cannot write " + path, errno);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename " + tmp + " to " + path, errno);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace engine
