// Desktop mode of the sprite savers on a real X server: the window out of
// sight yet closing on a key release, the sprites drawn over the desktop
// itself and gone when the saver ends.
#include <chrono>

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

}  // namespace
}  // namespace e2e
