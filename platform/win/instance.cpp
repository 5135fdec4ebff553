#include "platform/win/instance.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/hostdirs.h"
#include "platform/win/profile.h"

namespace win {
namespace {

// A newcomer holds the gate for microseconds; one held longer belongs to a
// stuck or hostile process, and the probe goes on without it.
constexpr int kGateLimitMs = 1000;
// The change from the probe into the shared hold can meet another
// newcomer's probe only when that one went on without the gate.
constexpr int kHoldLimitMs = 1000;

std::string SafeName(const std::string& program) {
  std::string name;
  // A '/' would make the name point into another folder, so "a/b" becomes "a_b".
  for (char c : program) name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  return name.empty() ? "program" : name;
}

}  // namespace

std::string InstanceLockPath(const std::string& program) {
  return WindowsDirectory() + "/pelmora-" + SafeName(program) + ".lock";
}

InstanceLock::InstanceLock(const std::string& program) : m_path(InstanceLockPath(program)) {
  MakeFolders(DirName(m_path));
  m_fd = OpenLockFile(m_path, LockOwner::kMe);
  if (m_fd < 0) {
    m_path.clear();
    return;
  }
  // Newcomers check one at a time, so that the exclusive probe and its
  // change into a shared hold (which flock does not make atomically) never
  // overlap another's probe. A signal (a request to close) ends the wait.
  int gate = OpenLockFile(m_path + ".gate", LockOwner::kMe);
  if (gate >= 0 && !LockWithin(gate, LOCK_EX, kGateLimitMs, LockWait::kSignal)) {
    close(gate);
    gate = -1;
  }
  m_previous = flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!LockWithin(m_fd, LOCK_SH, kHoldLimitMs, LockWait::kSignal)) {
    close(m_fd);
    m_fd = -1;
  }
  if (gate >= 0) close(gate);
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace win
