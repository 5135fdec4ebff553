/*
 * Runs an Xvfb child and keeps real-display tests apart with a file lock. The constructor forks,
 * then reads the display number from a pipe; m_display is set only when that succeeds, and Stop()
 * clears it and reaps the child.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "process.h"

namespace e2e {

bool Xvfb::Available() { return OnPath("Xvfb"); }

Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  m_pid = fork();
  if (m_pid == 0) {
    // The display number comes back on fd 3.
    if (fds[1] == 3) fcntl(3, F_SETFD, 0);
    else dup2(fds[1], 3);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setpgid(0, 0);
    // Without -noreset the server resets when its last client leaves.
    std::vector<const char*> argv{"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0",
                                  screen.c_str()};
    for (const std::string& a : extra) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  // The parent must drop its write end, or the read below would never see end of file when the
  // child dies early.
  close(fds[1]);
  if (m_pid < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    Stop();
    return;
  }
  m_display = ":" + number;
}

Xvfb::~Xvfb() { Stop(); }

void Xvfb::Stop() {
  m_display.clear();
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  // Allows about five seconds (500 waits of 10 ms) for a normal exit before SIGKILL.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

SerialLock::SerialLock() {
  std::string path = (std::filesystem::temp_directory_path() / "pelmora-e2e.lock").string();
  m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Blocks until the lock is free. It belongs to this open file, so a second SerialLock in the
  // same process waits too, and closing the descriptor releases it.
  if (m_fd >= 0) flock(m_fd, LOCK_EX);
}

SerialLock::~SerialLock() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace e2e
