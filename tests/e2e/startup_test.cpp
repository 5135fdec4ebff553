// Starting the built programs where no display can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/process.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct NoDisplayCase {
  const char* name;
  EnvChanges env;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, OneLineOnStandardErrorAndExit255) {
  TempDir tmp;
  for (const ProgramInfo& program : AllPrograms()) {
    EnvChanges env = GetParam().env;
    env["PELMORA_BACKEND"] = std::nullopt;
    env["QT_QPA_PLATFORM"] = std::nullopt;
    env["PELMORA_WINDIR"] = tmp.Path();
    env["XDG_RUNTIME_DIR"] = tmp.Path();
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/wenlor"}}) {
      Process p(program.exe, args, env);
      ASSERT_TRUE(p.Wait(20s)) << program.exe << " hangs without a display";
      EXPECT_EQ(p.ExitCode(), 255) << program.exe;
      std::string err = p.Stderr();
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << program.exe << ": " << err;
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
