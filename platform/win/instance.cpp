/*
 * Tells whether the same program is already running by holding a flock on a per-program file for
 * the object's lifetime. The constructor probes with an exclusive lock, notes the outcome, then
 * takes a shared lock that makes later probes fail while any holder remains. Closing the
 * descriptor, also at process exit, releases it.
 */
#include "platform/win/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/hostdirs.h"
#include "platform/win/profile.h"

namespace win {
namespace {

std::string SafeName(const std::string& program) {
  std::string name;
  // A '/' would make the name point into another folder, so "a/b" becomes "a_b".
  for (char c : program) name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  return name.empty() ? "program" : name;
}

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  // flock also works on a read-only descriptor, so a lock file this user cannot write still
  // serves.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  return fd;
}

bool Flock(int fd, int op) {
  while (flock(fd, op) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

std::string InstanceLockPath(const std::string& program) {
  std::string file = "pelmora-" + SafeName(program) + ".lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && access(runtime, W_OK | X_OK) == 0)
    return std::string(runtime) + "/" + file;
  return WindowsDirectory() + "/" + file;
}

InstanceLock::InstanceLock(const std::string& program) : m_path(InstanceLockPath(program)) {
  MakeFolders(DirName(m_path));
  m_fd = OpenLockFile(m_path);
  if (m_fd < 0) {
    m_path.clear();
    return;
  }
  // Newcomers check one at a time, so that the exclusive probe and its
  // change into a shared hold (which flock does not make atomically) never
  // overlap another's probe.
  int gate = OpenLockFile(m_path + ".gate");
  if (gate >= 0 && !Flock(gate, LOCK_EX)) {
    close(gate);
    gate = -1;
  }
  if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
    m_previous = false;
  } else {
    // Other errors do not show that someone holds the lock, so they count as no previous instance.
    m_previous = errno == EWOULDBLOCK;
  }
  if (!Flock(m_fd, LOCK_SH)) {
    close(m_fd);
    m_fd = -1;
  }
  // The gate opens only after the shared lock has been taken.
  if (gate >= 0) close(gate);
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace win
