#pragma once
// A private X server for one test: Xvfb on a free display number, which it
// reports itself, ended with the test.
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class Xvfb {
 public:
  // "640x480x24" and the like.
  explicit Xvfb(const std::string& screen = "640x480x24") : Xvfb(screen, {}) {}
  // With further server arguments ("-cc", "5" and the like).
  Xvfb(const std::string& screen, const std::vector<std::string>& extra);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  static bool Available();
  bool Running() const { return !m_display.empty(); }
  // ":N"; empty when the server did not start.
  const std::string& Display() const { return m_display; }
  // The server's process, for its CPU time.
  pid_t Pid() const { return m_pid; }
  // Ends the server now (a display that goes away under a program).
  void Stop();

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// Holds a lock that lets one real-display test run at a time, also across
// test processes.
class SerialLock {
 public:
  SerialLock();
  ~SerialLock();
  SerialLock(const SerialLock&) = delete;
  SerialLock& operator=(const SerialLock&) = delete;

 private:
  int m_fd = -1;
};

}  // namespace e2e
