// Starting the built programs where no display can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/process.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// One environment in which no display can be reached. The name labels the case in the test's name
// and in googletest's output; env is copied and extended by the test body.
struct NoDisplayCase {
  const char* name;
  EnvChanges env;
};

// googletest finds this overload by argument lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// Each case runs every program twice, once bare and once with /wenlor, so the refusal has to be
// the same on both paths.
TEST_P(NoDisplay, OneLineOnStandardErrorAndExit255) {
  TempDir tmp;
  for (const ProgramInfo& program : AllPrograms()) {
    EnvChanges env = GetParam().env;
    // These come after the copy of the case's changes, so they win over it. Unsetting both choices
    // keeps a backend set in the tester's shell from replacing the display lookup under test.
    env["PELMORA_BACKEND"] = std::nullopt;
    env["QT_QPA_PLATFORM"] = std::nullopt;
    env["PELMORA_WINDIR"] = tmp.Path();
    // Wayland clients look for a relative socket name in this folder, so a fresh one holds no
    // socket of a running desktop.
    env["XDG_RUNTIME_DIR"] = tmp.Path();
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/wenlor"}}) {
      Process p(program.exe, args, env);
      ASSERT_TRUE(p.Wait(20s)) << program.exe << " hangs without a display";
      EXPECT_EQ(p.ExitCode(), 255) << program.exe;
      std::string err = p.Stderr();
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << program.exe << ": " << err;
      // A lone newline would pass the count above, so some text is required as well.
      EXPECT_GT(err.size(), 1u);
      EXPECT_EQ(p.Stdout(), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(NoDisplayCase{"Unset", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
                      // A display number no server answers on.
                      NoDisplayCase{"Unreachable", {{"DISPLAY", ":4093"}, {"WAYLAND_DISPLAY", std::nullopt}}},
                      NoDisplayCase{"NoWaylandServer",
                                    {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "pelmora-none-0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The headless backend, chosen from the environment, needs no display and
// its loop ends by itself after the asked ticks.
TEST(HeadlessRun, EndsByItselfWithZeroInEitherMode) {
  TempDir tmp;
  for (const ProgramInfo& program : AllPrograms()) {
    // The bare run and both switches have to end by themselves with 0; a run still going after 60
    // seconds counts as a hang.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/wenlor"}, {"/ani"}}) {
      Process p(program.exe, args,
                {{"DISPLAY", std::nullopt},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"PELMORA_BACKEND", "headless"},
                 {"PELMORA_HEADLESS_TICKS", "25"},
                 {"PELMORA_SCREEN", "800x600"},
                 {"PELMORA_WINDIR", tmp.Path()},
                 {"PELMORA_DRIVES", "c=" + tmp.Path()},
                 {"XDG_RUNTIME_DIR", tmp.Path()}});
      ASSERT_TRUE(p.Wait(60s)) << program.exe << " does not end headless";
      EXPECT_EQ(p.ExitCode(), 0) << program.exe << " " << (args.empty() ? "" : args[0]) << ": " << p.Stderr();
    }
  }
}

TEST(HeadlessRun, AMalformedScreenSizeIsOneLineAndExit255) {
  TempDir tmp;
  // The sizes fail in different ways: "800" has no height, "0x600" has a zero width, and
  // "800x600x" carries on after a complete size.
  for (const char* screen : {"800", "0x600", "800x", "axb", "800x600x", "99999x10", ""}) {
    Process p(Quintare().exe, {},
              {{"PELMORA_BACKEND", "headless"},
               {"PELMORA_SCREEN", std::string(screen)},
               {"PELMORA_WINDIR", tmp.Path()},
               {"XDG_RUNTIME_DIR", tmp.Path()}});
    ASSERT_TRUE(p.Wait(20s));
    EXPECT_EQ(p.ExitCode(), 255) << "PELMORA_SCREEN=\"" << screen << "\"";
    std::string err = p.Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
}  // namespace e2e
