// The earlier-instance lock, across real processes.
#include "platform/win/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/win/hostdirs.h"
#include "win/support/tempdir.h"

namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env.Set("XDG_RUNTIME_DIR", m_dir / "run");
    m_env.Set("PELMORA_WINDIR", m_dir / "win");
    ASSERT_EQ(mkdir((m_dir / "run").c_str(), 0700), 0);
  }

  // A child process that takes the lock of program, tells whether it saw
  // an earlier instance, and then holds it until it is told to end or is
  // killed.
  struct Child {
    pid_t pid = -1;
    int to_child = -1;
    bool saw_previous = false;
  };
  Child Start(const std::string& program, const testsupport::EnvChanges& env = {}) {
    int up[2], down[2];
    EXPECT_EQ(pipe(up), 0);
    EXPECT_EQ(pipe(down), 0);
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
      close(up[0]);
      close(down[1]);
      testsupport::Apply(env);
      win::InstanceLock lock(program);
      char seen = lock.PreviousInstance() ? 'P' : 'N';
      if (write(up[1], &seen, 1) != 1) _exit(2);
      char go;
      [[maybe_unused]] ssize_t n = read(down[0], &go, 1);  // until told, or the pipe closes
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char seen = '?';
    EXPECT_EQ(read(up[0], &seen, 1), 1);
    close(up[0]);
    c.to_child = down[1];
    c.saw_previous = seen == 'P';
    return c;
  }
  static int End(Child& c, bool kill_it) {
    if (kill_it) {
      kill(c.pid, SIGKILL);
    } else {
      // A byte, not the pipe's end: later children hold copies of it.
      [[maybe_unused]] ssize_t n = write(c.to_child, "x", 1);
    }
    close(c.to_child);
    int status = 0;
    waitpid(c.pid, &status, 0);
    return status;
  }

  testsupport::TempDir m_dir;
  testsupport::ScopedEnv m_env;
};

TEST_F(InstanceLockTest, TheFirstInstanceIsAloneAndTheSecondSeesIt) {
  Child first = Start("TORVEKA");
  EXPECT_FALSE(first.saw_previous);
  win::InstanceLock second("TORVEKA");
  EXPECT_TRUE(second.Held());
  EXPECT_TRUE(second.PreviousInstance());
  End(first, false);
}

TEST_F(InstanceLockTest, AnotherProgramIsNoEarlierInstance) {
  Child torveka = Start("TORVEKA");
  win::InstanceLock quintare("QUINTARE");
  EXPECT_FALSE(quintare.PreviousInstance());
  End(torveka, false);
}

TEST_F(InstanceLockTest, ACrashedInstanceReleasesTheLock) {
  Child first = Start("MORDAVEL");
  int status = End(first, true);
  EXPECT_TRUE(WIFSIGNALED(status));
  win::InstanceLock next("MORDAVEL");
  EXPECT_FALSE(next.PreviousInstance());
}

TEST_F(InstanceLockTest, AnInstanceThatFoundAnotherStillHoldsTheLock) {
  // A saver is running; a dialog opens (it takes the lock without asking);
  // the saver ends; a saver started now must still see the dialog.
  Child saver = Start("TORVEKA");
  Child dialog = Start("TORVEKA");
  EXPECT_TRUE(dialog.saw_previous);
  End(saver, false);
  Child late_saver = Start("TORVEKA");
  EXPECT_TRUE(late_saver.saw_previous);
  End(late_saver, false);
  End(dialog, false);
  win::InstanceLock alone("TORVEKA");
  EXPECT_FALSE(alone.PreviousInstance());
}

TEST_F(InstanceLockTest, ManyNewcomersAtOnceFindExactlyOneFirst) {
  constexpr int kCount = 8;
  int go[2], report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  pid_t pids[kCount];
  for (int i = 0; i < kCount; ++i) {
    pids[i] = fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      close(go[1]);
      char c;
      [[maybe_unused]] ssize_t n = read(go[0], &c, 1);  // all start when the pipe closes
      win::InstanceLock lock("QUINTARE");
      char seen = lock.PreviousInstance() ? 'P' : 'N';
      if (write(report[1], &seen, 1) != 1) _exit(2);
      pause();  // hold it until killed
      _exit(0);
    }
  }
  close(go[0]);
  close(go[1]);
  close(report[1]);
  int alone = 0, with_previous = 0;
  for (int i = 0; i < kCount; ++i) {
    char seen = '?';
    ASSERT_EQ(read(report[0], &seen, 1), 1);
    (seen == 'N' ? alone : with_previous)++;
  }
  close(report[0]);
  for (pid_t pid : pids) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(alone, 1);
  EXPECT_EQ(with_previous, kCount - 1);
}

TEST_F(InstanceLockTest, TheLockFileLivesInTheWindowsDirectoryWhateverTheRuntimeFolder) {
  for (const std::optional<std::string>& runtime : {std::optional<std::string>(m_dir / "run"),
                                                   std::optional<std::string>(), std::optional<std::string>("rel")}) {
    m_env.Set("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(win::InstanceLockPath("TORVEKA"), m_dir / "win/pelmora-TORVEKA.lock");
  }
  // The Windows directory is made for it when needed; the file is private.
  win::InstanceLock lock("TORVEKA");
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.PreviousInstance());
  EXPECT_EQ(lock.Path(), m_dir / "win/pelmora-TORVEKA.lock");
  struct stat st;
  ASSERT_EQ(lstat(lock.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(win::InstanceLockPath("a/b\x01"), m_dir / "win/pelmora-a_b_.lock");
}

// A saver started by a session (with a runtime folder) and one started by
// a daemon (without one, or with another) find each other.
TEST_F(InstanceLockTest, InstancesInDifferentEnvironmentsFindEachOther) {
  ASSERT_EQ(mkdir((m_dir / "other-run").c_str(), 0700), 0);
  Child session = Start("TORVEKA", {{"XDG_RUNTIME_DIR", m_dir / "run"}});
  EXPECT_FALSE(session.saw_previous);
  Child daemon = Start("TORVEKA", {{"XDG_RUNTIME_DIR", std::nullopt}});
  EXPECT_TRUE(daemon.saw_previous);
  Child service = Start("TORVEKA", {{"XDG_RUNTIME_DIR", m_dir / "other-run"}});
  EXPECT_TRUE(service.saw_previous);
  End(session, false);
  End(daemon, false);
  End(service, false);
}

// A child that holds flock op on path (opened as given) until killed.
pid_t HoldFlock(const std::string& path, int op) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    int fd = open(path.c_str(), O_RDONLY | O_CREAT, 0644);
    if (fd < 0 || flock(fd, op) != 0) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  const bool ok = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (!ok) {
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Another user's lock file in the lock's place, held by that user, neither
// suppresses this user's saver nor is used; nor is a link in its place,
// which is never followed.
TEST_F(InstanceLockTest, LockFilesThisUserDoesNotOwnAreIgnored) {
  ASSERT_EQ(mkdir((m_dir / "win").c_str(), 0755), 0);
  const std::string path = m_dir / "win/pelmora-TORVEKA.lock";
  testsupport::WriteFile(path, "");
  if (chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root can give a file to another user";
  pid_t holder = HoldFlock(path, LOCK_SH);
  ASSERT_GT(holder, 0);
  {
    win::InstanceLock lock("TORVEKA");
    EXPECT_FALSE(lock.PreviousInstance());
    EXPECT_FALSE(lock.Held());
  }
  Kill(holder);
  ASSERT_EQ(unlink(path.c_str()), 0);

  const std::string target = m_dir / "elsewhere";
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  holder = HoldFlock(target, LOCK_SH);
  ASSERT_GT(holder, 0);
  {
    win::InstanceLock lock("TORVEKA");
    EXPECT_FALSE(lock.PreviousInstance());
    EXPECT_FALSE(lock.Held());
  }
  Kill(holder);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A lock file of this user that others could open (as earlier versions
// made it) is closed to them before it is used.
TEST_F(InstanceLockTest, AnOpenLockFileOfThisUserIsMadePrivate) {
  ASSERT_EQ(mkdir((m_dir / "win").c_str(), 0755), 0);
  const std::string path = m_dir / "win/pelmora-QUINTARE.lock";
  testsupport::WriteFile(path, "");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  Child first = Start("QUINTARE");
  EXPECT_FALSE(first.saw_previous);
  win::InstanceLock second("QUINTARE");
  EXPECT_TRUE(second.PreviousInstance());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  End(first, false);
}

// The gate held by a stuck process: a newcomer still takes its lock, and
// one asked to close meanwhile (a signal with a handler that resumes calls,
// as the display backend installs) ends rather than hang.
TEST_F(InstanceLockTest, AHeldGateNeitherHangsANewcomerNorKeepsItFromClosing) {
  ASSERT_EQ(mkdir((m_dir / "win").c_str(), 0700), 0);
  pid_t gate = HoldFlock(m_dir / "win/pelmora-MORDAVEL.lock.gate", LOCK_EX);
  ASSERT_GT(gate, 0);
  {
    win::InstanceLock lock("MORDAVEL");
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(lock.PreviousInstance());
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    close(ready[0]);
    static volatile sig_atomic_t closing = 0;
    struct sigaction sa {};
    sa.sa_handler = [](int) { closing = 1; };
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    if (write(ready[1], "r", 1) != 1) _exit(2);
    for (;;) {
      win::InstanceLock lock("MORDAVEL");
      if (closing) _exit(0);  // the close path
    }
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(saver, SIGTERM);
  int status = 0;
  // Bounded by the test's own time limit: a saver that hangs fails it.
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Kill(gate);
}

// However long a lock may be waited for, a signal that asks the program to
// close ends the wait at once, even with a handler that resumes calls.
TEST_F(InstanceLockTest, AWaitForALockEndsAtTheFirstSignal) {
  const std::string path = m_dir / "held.lock";
  pid_t holder = HoldFlock(path, LOCK_EX);
  ASSERT_GT(holder, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t waiter = fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    close(ready[0]);
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || write(ready[1], "r", 1) != 1) _exit(2);
    // An hour: only the signal can end it within the test's time.
    _exit(win::LockWithin(fd, LOCK_SH, 3600 * 1000, win::LockWait::kSignal) ? 3 : 0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  // Sent again until it ends, since the first may come before the wait.
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 3000 && ended == 0; ++i) {
    kill(waiter, SIGTERM);
    usleep(10 * 1000);
    ended = waitpid(waiter, &status, WNOHANG);
  }
  if (ended == 0) {
    Kill(waiter);
    ADD_FAILURE() << "the wait went on through the signals";
  } else {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  Kill(holder);
}

TEST_F(InstanceLockTest, WithoutAPlaceForTheLockTheProgramRunsAsIfAlone) {
  m_env.Set("XDG_RUNTIME_DIR", std::nullopt);
  testsupport::WriteFile(m_dir / "blocker", "");
  m_env.Set("PELMORA_WINDIR", m_dir / "blocker/win");
  win::InstanceLock first("TORVEKA");
  win::InstanceLock second("TORVEKA");
  EXPECT_FALSE(first.Held());
  EXPECT_FALSE(second.PreviousInstance());
  EXPECT_EQ(second.Path(), "");
}

}  // namespace
