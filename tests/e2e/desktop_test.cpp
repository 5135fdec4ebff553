// Desktop mode of the sprite savers on a real X server: the window out of
// sight yet closing on a key release, also under a window manager, the
// sprites drawn over the desktop itself and gone when the saver ends.
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/desktop_patches.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kDesktopBlue = 0x336699;

class DesktopMode : public RealDisplay, public ::testing::WithParamInterface<ProgramInfo> {
 protected:
  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    X().SetRootColor(kDesktopBlue);
  }

  // The saver's window once it has been moved beyond the screen's right
  // edge (Left = screen width + 1000).
  std::optional<XWindow> WaitForWindowOffScreen() {
    std::optional<XWindow> found;
    WaitFor([&] {
      for (const XWindow& w : X().MappedTopLevels())
        if (w.x == X().ScreenWidth() + 1000) found = w;
      return found.has_value();
    });
    return found;
  }

  void SetSpeed(int speed) {
    WriteIni(std::string("[Screen Saver]\n") + GetParam().key_prefix + "-Speed=" + std::to_string(speed) + "\n");
  }
};

TEST_P(DesktopMode, WindowLeavesTheScreenAndAKeyReleaseStillCloses) {
  SetSpeed(501);
  auto p = Start(GetParam().exe, {"/ani"});
  auto w = WaitForWindowOffScreen();
  ASSERT_TRUE(w.has_value()) << p->Stderr();
  // The desktop shows, not the black window.
  EXPECT_TRUE(WaitFor([&] { return ScreenIs(kDesktopBlue); })) << "the desktop is covered";
  // Pointer input over the screen goes to the desktop, not the saver.
  Xdotool({"mousemove", "10", "10"});
  Xdotool({"mousemove", "20", "20"});
  Xdotool({"click", "1"});
  Settle();
  EXPECT_TRUE(p->Running()) << "input over the desktop closed the saver";
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s)) << "a key release did not close the saver out of sight";
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_P(DesktopMode, SpritesAreDrawnOverTheDesktopAndNoneRemainsAfterClosing) {
  SetSpeed(10);
  auto p = Start(GetParam().exe, {"/ani"});
  ASSERT_TRUE(WaitForWindowOffScreen().has_value()) << p->Stderr();
  EXPECT_TRUE(WaitFor([&] { return !ScreenIs(kDesktopBlue); }, 30s)) << "nothing was drawn on the desktop";
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor([&] { return ScreenIs(kDesktopBlue); }, 10s)) << "a sprite remained on the desktop";
}

INSTANTIATE_TEST_SUITE_P(SpritePrograms, DesktopMode, ::testing::Values(Quintare(), Mordavel()),
                         [](const auto& info) { return std::string(info.param.title); });

// Under a window manager (openbox), which may keep windows on the screen
// and lists them in task lists: the saver's window shows nowhere, neither
// on the screen nor in a task list or pager.
class UnderAWindowManager : public RealDisplay {
 protected:
  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    X().MapPatternWindow(0, 0, X().ScreenWidth(), X().ScreenHeight());
    m_desktop = X().ReadStored(0, 0, X().ScreenWidth(), X().ScreenHeight());
    m_wm = Start("openbox", {"--sm-disable"});
    ASSERT_TRUE(WaitFor([&] { return X().SelectionOwned("WM_S0"); })) << "openbox did not start";
  }
  void TearDown() override {
    if (m_wm) {
      m_wm->Signal(SIGTERM);
      m_wm->Wait(10s);
    }
    RealDisplay::TearDown();
  }

  std::vector<std::uint32_t> m_desktop;
  std::unique_ptr<Process> m_wm;
};

TEST_F(UnderAWindowManager, TheDesktopModeWindowShowsNowhere) {
  const SpriteProgram& sp = MordavelSprites();
  const int w = X().ScreenWidth(), h = X().ScreenHeight();
  WriteIni("[Screen Saver]\nFerrowyn-Speed=10\n");
  auto p = Start(sp.program.exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, w, h) != m_desktop; }, 30s))
      << "nothing drawn\n" << p->Stderr();
  // Every window the manager lists is left out of task lists and pagers.
  const xcb_atom_t skip_taskbar = X().AtomNamed("_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skip_pager = X().AtomNamed("_NET_WM_STATE_SKIP_PAGER");
  const auto all_skipped = [&] {
    const std::vector<xcb_window_t> clients = X().ManagedClients();
    for (xcb_window_t c : clients) {
      const std::vector<xcb_atom_t> states = X().WindowStates(c);
      if (std::find(states.begin(), states.end(), skip_taskbar) == states.end() ||
          std::find(states.begin(), states.end(), skip_pager) == states.end())
        return false;
    }
    return !clients.empty();
  };
  EXPECT_TRUE(WaitFor(all_skipped)) << "the saver's window is listed for task lists";
  // On the screen only the sprites differ from the desktop.
  for (int look = 0; look < 5; ++look) {
    for (const Patch& q : Patches(X().ReadStored(0, 0, w, h), m_desktop, w, h))
      EXPECT_TRUE(SpriteSized(q, sp)) << "look " << look << ": " << q;
    std::this_thread::sleep_for(200ms);
  }
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s)) << "a key release did not close the saver";
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, w, h) == m_desktop; }, 10s)) << "the desktop changed";
}

}  // namespace
}  // namespace e2e
