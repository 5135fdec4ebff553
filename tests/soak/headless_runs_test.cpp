// The built programs run headless for thousands of ticks: they end with 0,
// their memory stays flat however long they run, and they do what a run
// that long must show (the picture saver loads several of its files, the
// aircraft come back after their passes), as the headless clock moves the
// time of day that they seed from. Under the sanitizer build LeakSanitizer
// fails the run on any leak at exit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "aircraft/support/aircraft_env.h"
#include "support/environment.h"

extern char** environ;

namespace {

struct RunResult {
  int exit_code = -1;
  long peak_rss_kib = 0;
};

RunResult RunHeadless(const char* exe, const std::vector<std::string>& args, int ticks,
                      const char* screen = "640x480") {
  setenv("PELMORA_BACKEND", "headless", 1);
  setenv("PELMORA_SCREEN", screen, 1);
  setenv("PELMORA_HEADLESS_TICKS", std::to_string(ticks).c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(exe)};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  RunResult r;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.peak_rss_kib = usage.ru_maxrss;
  unsetenv("PELMORA_BACKEND");
  unsetenv("PELMORA_SCREEN");
  unsetenv("PELMORA_HEADLESS_TICKS");
  return r;
}

// The files of a folder that were opened, as the kernel reports them, with
// how often each was.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) inotify_add_watch(m_fd, dir.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  std::map<std::string, int> Opened() {
    alignas(inotify_event) char buf[65536];
    for (;;) {
      const ssize_t n = read(m_fd, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0 && !(e->mask & IN_ISDIR)) ++m_opened[e->name];
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    return m_opened;
  }

 private:
  int m_fd;
  std::map<std::string, int> m_opened;
};

struct Program {
  const char* name;
  const char* exe;
  std::vector<std::string> args;
};

TEST(HeadlessRuns, MemoryStaysFlatOverThousandsOfTicks) {
  const Program programs[] = {
      {"TORVEKA", TORVEKA_EXE, {}},
      {"QUINTARE", QUINTARE_EXE, {}},
      {"QUINTARE /ani", QUINTARE_EXE, {"/ani"}},
      {"MORDAVEL", MORDAVEL_EXE, {}},
      {"MORDAVEL /ani", MORDAVEL_EXE, {"/ani"}},
  };
  for (const auto& p : programs) {
    testenv::Environment env(640, 480, p.name);
    // The picture saver changes its picture every second from a folder of
    // real bitmaps.
    auto bitmaps = env.DriveC() / "bitmaps";
    std::filesystem::create_directories(bitmaps);
    for (const char* art : {"sprite1.bmp", "logo2.bmp", "builtin.bmp"})
      std::filesystem::copy_file(std::filesystem::path(ART_BMP_DIR) / art, bitmaps / art);
    env.SetIni("[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=1\nVessaro-Speed=10\n"
               "Ferrowyn-Speed=10\n");
    RunResult shorter = RunHeadless(p.exe, p.args, 500);
    OpenWatch watch(bitmaps);
    RunResult longer = RunHeadless(p.exe, p.args, 5000);
    EXPECT_EQ(shorter.exit_code, 0) << p.name;
    EXPECT_EQ(longer.exit_code, 0) << p.name;
    if (p.exe == std::string(TORVEKA_EXE)) {
      // A change every second of the run, each a random pick.
      const std::map<std::string, int> opened = watch.Opened();
      int loads = 0;
      for (const auto& [name, count] : opened) loads += count;
      std::printf("%-14s %d picture loads of %zu distinct files\n", p.name, loads, opened.size());
      EXPECT_GE(loads, 10) << p.name;
      EXPECT_EQ(opened.size(), 3u) << p.name;
    }
    std::printf("%-14s peak RSS %ld KiB after 500 ticks, %ld KiB after 5000 ticks\n", p.name,
                shorter.peak_rss_kib, longer.peak_rss_kib);
#ifndef __SANITIZE_ADDRESS__
    // Ten times the ticks may not cost more than a little slack. (Under
    // AddressSanitizer freed memory is held in quarantine, and the leak
    // check at exit takes this test's place.)
    EXPECT_LT(longer.peak_rss_kib - shorter.peak_rss_kib, 4096) << p.name;
#endif
  }
}

// The aircraft saver for thousands of ticks on the headless clock: every
// aircraft, once past the screen, is launched again, many times.
TEST(HeadlessRuns, AircraftAreLaunchedAgainAfterTheirPasses) {
  testenv::AircraftSaver s(640, 480, "[Screen Saver]\nVessaro-Speed=10\n");
  s.env.Backend().RunTimeOfDay({10, 20, 30, 40});
  s.Show();
  auto sprites = s.Sprites();
  std::array<int, 5> launches{};
  std::array<bool, 5> was{};
  for (int t = 0; t < 5000; ++t) {
    s.env.Backend().Tick(1);
    for (int i = 0; i < 5; ++i) {
      if (*sprites[i].active && !was[i]) ++launches[i];
      was[i] = *sprites[i].active;
    }
  }
  for (int i = 0; i < 5; ++i) {
    std::printf("aircraft %d launched %d times in 5000 ticks\n", i + 1, launches[i]);
    EXPECT_GE(launches[i], 5) << "aircraft " << i + 1;
  }
}

}  // namespace
