// A saver on a display with two monitors: the primary one shows the saver,
// the other a plain black window that closes it on the same input. In
// desktop mode the saver's window shows on no monitor, the sprites stay on
// the primary one, and monitors may come and go while it runs.
#include <chrono>
#include <thread>

#include "support/desktop_patches.h"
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

// Two full-HD monitors side by side on one 3840 x 1080 screen.
class WideTwoMonitors : public RealDisplay {
 protected:
  std::string ScreenSpec() const override { return "3840x1080x24"; }

  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("xrandr")) GTEST_SKIP() << "xrandr is not installed";
    // The output goes with the primary monitor: without the second one, no
    // monitor of the server's own covers the screen.
    Tool({"xrandr", "--setmonitor", "*primary", "1920/508x1080/286+0+0", "screen"});
    AddSecond();
    X().MapPatternWindow(0, 0, 3840, 1080);
    m_second = X().ReadStored(1920, 0, 1920, 1080);
    m_primary = X().ReadStored(0, 0, 1920, 1080);
  }
  void AddSecond() { Tool({"xrandr", "--setmonitor", "second", "1920/508x1080/286+1920+0", "none"}); }
  // Xvfb tells no client that its monitors changed; setting the output's
  // mode again does, as a monitor plugged in or out would.
  void Replug() { Tool({"xrandr", "--output", "screen", "--mode", "3840x1080"}); }

  // The saver's windows that show on the screen.
  std::vector<XWindow> OnMonitors() {
    std::vector<XWindow> out;
    for (const XWindow& w : X().MappedTopLevels())
      if (w.x < 3840 && w.y < 1080 && w.x + w.width > 0 && w.y + w.height > 0 && w.width * w.height > 1 &&
          w.name != "desktop sprites")
        out.push_back(w);
    return out;
  }
  // Waits until the saver's window has left every monitor.
  bool WindowGone() {
    return WaitFor([&] { return OnMonitors().size() == 1; });  // the test's own pattern
  }

  std::vector<std::uint32_t> m_primary, m_second;
};

TEST_F(WideTwoMonitors, DesktopModeDrawsOnThePrimaryMonitorOnlyAndShowsNoWindow) {
  WriteIni("[Screen Saver]\nVessaro-Speed=10\n");
  auto p = Start(Quintare().exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, 1920, 1080) != m_primary; }, 30s))
      << "nothing drawn on the primary monitor\n" << p->Stderr();
  EXPECT_TRUE(WindowGone()) << "a window of the saver shows on a monitor";
  for (int look = 0; look < 5; ++look) {
    EXPECT_EQ(X().ReadStored(1920, 0, 1920, 1080), m_second) << "look " << look << ": the second monitor changed";
    for (const Patch& q : Patches(X().ReadStored(0, 0, 1920, 1080), m_primary, 1920, 1080))
      EXPECT_TRUE(SpriteSized(q, QuintareSprites())) << "look " << look << ": " << q;
    std::this_thread::sleep_for(200ms);
  }
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, 1920, 1080) == m_primary; }, 10s)) << "a sprite remained";
  EXPECT_EQ(X().ReadStored(1920, 0, 1920, 1080), m_second);
}

TEST_F(WideTwoMonitors, SaverModeCoversTheSecondMonitorBlack) {
  WriteIni("[Screen Saver]\nVessaro-Speed=10\n");
  auto p = Start(Quintare().exe);
  const std::vector<std::uint32_t> black(std::size_t(1920) * 1080, 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(1920, 0, 1920, 1080) == black; }, 30s))
      << "the second monitor is not black\n" << p->Stderr();
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
}

// Monitors added and removed while the saver runs.
TEST_F(WideTwoMonitors, DesktopModeStaysOutOfSightWhenMonitorsChange) {
  Tool({"xrandr", "--delmonitor", "second"});
  WriteIni("[Screen Saver]\nVessaro-Speed=10\n");
  auto p = Start(Quintare().exe, {"/ani"});
  // One monitor: the window goes beyond the screen, not onto the part of it
  // that no monitor shows.
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, 1920, 1080) != m_primary; }, 30s)) << p->Stderr();
  EXPECT_TRUE(WindowGone());
  AddSecond();
  Replug();
  EXPECT_TRUE(WindowGone()) << "the saver's window shows on the added monitor";
  Tool({"xrandr", "--delmonitor", "second"});
  Replug();
  Settle();
  EXPECT_TRUE(WindowGone());
  EXPECT_TRUE(p->Running()) << p->Stderr();
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, 1920, 1080) == m_primary; }, 10s)) << "a sprite remained";
  EXPECT_EQ(X().ReadStored(1920, 0, 1920, 1080), m_second);
}

TEST_F(WideTwoMonitors, SaverModeCoversAMonitorAddedWhileItRuns) {
  Tool({"xrandr", "--delmonitor", "second"});
  WriteIni("[Screen Saver]\nVessaro-Speed=501\n");
  auto p = Start(Quintare().exe);
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, 1920, 1080) != m_primary; }, 30s)) << p->Stderr();
  EXPECT_EQ(X().ReadStored(1920, 0, 1920, 1080), m_second) << "what is no monitor was covered";
  AddSecond();
  Replug();
  const std::vector<std::uint32_t> black(std::size_t(1920) * 1080, 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(1920, 0, 1920, 1080) == black; }, 30s))
      << "the added monitor is not covered";
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
}

}  // namespace
}  // namespace e2e
