// A saver on a display with two monitors: the primary one shows the saver,
// the other a plain black window that closes it on the same input.
#include <chrono>

#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kDesktopBlue = 0x336699;

class TwoMonitors : public RealDisplay {
 protected:
  std::string ScreenSpec() const override { return "960x480x24"; }

  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("xrandr")) GTEST_SKIP() << "xrandr is not installed";
    // The primary monitor on the left 640 x 480, a second one of 320 x 240
    // to its right on the server's one output.
    Tool({"xrandr", "--setmonitor", "*primary", "640/169x480/127+0+0", "none"});
    Tool({"xrandr", "--setmonitor", "second", "320/85x240/64+640+0", "screen"});
    X().SetRootColor(kDesktopBlue);
    WriteIni("[Screen Saver]\nVessaro-Speed=501\n");
  }

  std::optional<XWindow> WaitForWindowAt(int x, int y, int w, int h) {
    std::optional<XWindow> found;
    WaitFor([&] {
      for (const XWindow& win : X().MappedTopLevels())
        if (win.x == x && win.y == y && win.width == w && win.height == h) found = win;
      return found.has_value();
    });
    return found;
  }
};

TEST_F(TwoMonitors, TheSecondMonitorIsBlackAndItsInputClosesTheSaver) {
  auto p = Start(Quintare().exe);
  ASSERT_TRUE(WaitForWindowAt(0, 0, 640, 480).has_value()) << p->Stderr();
  ASSERT_TRUE(WaitForWindowAt(640, 0, 320, 240).has_value()) << "no window over the second monitor";
  EXPECT_TRUE(WaitFor([&] { return AreaIs(0, 0, 960, 240, 0) && AreaIs(0, 240, 640, 240, 0); }));
  // What lies on no monitor stays as it was.
  EXPECT_TRUE(AreaIs(640, 240, 320, 240, kDesktopBlue));
  Xdotool({"mousemove", "700", "100"});
  Settle();
  EXPECT_TRUE(X().PointerInvisible()) << "a pointer over the second monitor";
  EXPECT_TRUE(p->Running()) << "the first move closed the saver";
  Xdotool({"mousemove", "701", "100"});
  ASSERT_TRUE(p->Wait(10s)) << "a move over the second monitor did not close the saver";
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_F(TwoMonitors, AClickOnTheSecondMonitorCloses) {
  auto p = Start(Quintare().exe);
  ASSERT_TRUE(WaitForWindowAt(640, 0, 320, 240).has_value()) << p->Stderr();
  Xdotool({"mousemove", "800", "100"});
  Settle();
  Xdotool({"click", "1"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
}

}  // namespace
}  // namespace e2e
