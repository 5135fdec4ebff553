/*
 * Finds and makes the user's folders, splits host paths, and opens, reads and locks files with
 * plain POSIX calls. Failures come back as return values, not exceptions. A caller that locks
 * opens the file with OpenLockFile, passes the descriptor to LockWithin, and owns that descriptor
 * from then on.
 */
#include "platform/win/hostdirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace win {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return "/";
}

std::string XdgFolder(const char* var, const char* fallback) {
  const char* value = std::getenv(var);
  // A relative value is ignored like an unset one, so the result is an absolute path.
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  // A home of "/" is left out, or the result would begin with two slashes.
  return (home == "/" ? "" : home) + fallback;
}

bool MakeFolders(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = DirName(dir);
  // Parents are made first, back to the nearest folder that exists.
  if (parent != dir && parent != "." && !MakeFolders(parent)) return false;
  if (mkdir(dir.c_str(), 0777) == 0) return true;
  // Another process may have made the folder since the first stat; that counts as success if it
  // really is a folder.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenRegularFile(const std::string& path, struct stat& st) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the type check below then
  // turns it away.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which may itself change errno.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

long long ReadAt(int fd, void* buf, std::size_t len, std::uint64_t at) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t got = 0;
  while (got < len) {
    const ssize_t n = pread(fd, p + got, len - got, off_t(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file: the count returned is then smaller than len.
    if (n == 0) break;
    got += std::size_t(n);
  }
  return static_cast<long long>(got);
}

int OpenLockFile(const std::string& path, LockOwner owner) {
  const mode_t mode = owner == LockOwner::kMe ? 0600 : 0666;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  // A lock needs no write permission: a read-only lock file still serves.
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && owner == LockOwner::kMe) {
    ok = st.st_uid == geteuid();
    // One made before lock files were private is closed to others now.
    if (ok && (st.st_mode & 077)) ok = fchmod(fd, 0600) == 0;
  }
  if (!ok) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

bool LockWithin(int fd, int op, int limit_ms, LockWait wait) {
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(fd, op | LOCK_NB) == 0) return true;
    if (errno == EINTR) {
      if (wait == LockWait::kSignal) return false;
      continue;
    }
    if (errno != EWOULDBLOCK) return false;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    // Checked after a try, so a limit of 0 still makes one attempt.
    if (waited >= limit_ms) return false;
    const timespec pause{0, 2 * 1000 * 1000};
    if (nanosleep(&pause, nullptr) != 0 && wait == LockWait::kSignal) return false;
  }
}

}  // namespace win
