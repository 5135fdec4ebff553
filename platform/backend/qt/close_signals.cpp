/*
 * Passes close signals from a handler to the event loop: the handler writes the signal number to a
 * pipe, and the loop watches the read end and drains it.
 */
#include "platform/backend/qt/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace backend::qt {

namespace {
int g_write_fd = -1;

void OnCloseSignal(int signo) {
  // The write may change errno under the interrupted code.
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(signo);
  if (g_write_fd >= 0) (void)!write(g_write_fd, &b, 1);
  errno = saved;
}
}  // namespace

int InstallCloseSignals() {
  static int read_fd = -1;
  if (read_fd >= 0) return read_fd;
  int fds[2];
  // Non-blocking at both ends: a full pipe cannot hang the handler, and draining stops once the
  // pipe is empty.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  read_fd = fds[0];
  g_write_fd = fds[1];
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  return read_fd;
}

bool DrainCloseSignals(int fd) {
  bool any = false;
  unsigned char buf[64];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}

}  // namespace backend::qt
