// The earlier-instance lock, across real processes.
#include "platform/win/instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
  Child Start(const std::string& program) {
    int up[2], down[2];
    EXPECT_EQ(pipe(up), 0);
    EXPECT_EQ(pipe(down), 0);
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
      close(up[0]);
      close(down[1]);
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

TEST_F(InstanceLockTest, TheLockFileLivesInTheRuntimeFolderElseTheWindowsDirectory) {
  EXPECT_EQ(win::InstanceLockPath("TORVEKA"), m_dir / "run/pelmora-TORVEKA.lock");
  {
    win::InstanceLock lock("TORVEKA");
    EXPECT_EQ(lock.Path(), m_dir / "run/pelmora-TORVEKA.lock");
    EXPECT_TRUE(testsupport::Exists(lock.Path()));
  }
  m_env.Set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(win::InstanceLockPath("TORVEKA"), m_dir / "win/pelmora-TORVEKA.lock");
  m_env.Set("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(win::InstanceLockPath("TORVEKA"), m_dir / "win/pelmora-TORVEKA.lock");
  // The Windows directory is made for it when needed.
  win::InstanceLock lock("TORVEKA");
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.PreviousInstance());
  EXPECT_TRUE(testsupport::Exists(m_dir / "win/pelmora-TORVEKA.lock"));
  EXPECT_EQ(win::InstanceLockPath("a/b\x01"), m_dir / "win/pelmora-a_b_.lock");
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
