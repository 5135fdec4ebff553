// The built programs run headless for thousands of ticks: they end with 0,
// and their memory stays flat however long they run. Under the sanitizer
// build LeakSanitizer fails the run on any leak at exit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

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
    // real bitmaps; its ticks come every 50 ms.
    auto bitmaps = env.DriveC() / "bitmaps";
    std::filesystem::create_directories(bitmaps);
    for (const char* art : {"sprite1.bmp", "logo2.bmp", "builtin.bmp"})
      std::filesystem::copy_file(std::filesystem::path(ART_BMP_DIR) / art, bitmaps / art);
    env.SetIni("[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=1\nVessaro-Speed=10\n"
               "Ferrowyn-Speed=10\n");
    RunResult shorter = RunHeadless(p.exe, p.args, 500);
    RunResult longer = RunHeadless(p.exe, p.args, 5000);
    EXPECT_EQ(shorter.exit_code, 0) << p.name;
    EXPECT_EQ(longer.exit_code, 0) << p.name;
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

}  // namespace
