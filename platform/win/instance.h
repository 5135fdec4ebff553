#pragma once
// The earlier-instance lock. Every instance of a program, in either mode,
// holds a shared flock on the program's lock file beside the settings file
// (the Windows directory) for as long as it lives, so that every instance
// of the user finds it whatever its environment; a newcomer first checks,
// under a short gate lock, whether anybody holds it. No lock is waited for
// without bound, and a lock file that is not this user's own regular file
// is never used. A crashed instance releases it with its descriptors.
#include <string>

namespace win {

class InstanceLock {
 public:
  // Takes the lock for program (a bare name such as "TORVEKA"). When no
  // lock file can be made or used the program runs as if it were alone.
  explicit InstanceLock(const std::string& program);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Whether an instance of the same program held the lock when this one
  // took it. Configuration runs take the lock but never ask.
  bool PreviousInstance() const { return m_previous; }
  // Whether this instance holds the lock now.
  bool Held() const { return m_fd >= 0; }
  // The lock file's path ("" when none could be made).
  const std::string& Path() const { return m_path; }

 private:
  int m_fd = -1;
  bool m_previous = false;
  std::string m_path;
};

// Where the program's lock file lives.
std::string InstanceLockPath(const std::string& program);

}  // namespace win
