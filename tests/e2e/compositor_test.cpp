// Desktop mode under a compositing manager (xcompmgr), which shows the
// windows from their own pixmaps: the sprites fly over the live screen, so
// a window that goes away shows what lies under it everywhere but under
// the sprites, and a compositing manager may come and go while they fly.
// The desktop is a window of the test's that the server cannot repaint by
// itself, so a missing erase shows.
#include <chrono>
#include <thread>

#include "support/desktop_patches.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class UnderACompositor : public RealDisplay {
 protected:
  std::string ScreenSpec() const override { return "1024x768x24"; }

  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    m_w = X().ScreenWidth();
    m_h = X().ScreenHeight();
    X().MapPatternWindow(0, 0, m_w, m_h);
    m_desktop = X().ReadStored(0, 0, m_w, m_h);
  }

  void TearDown() override {
    StopCompositor();
    RealDisplay::TearDown();
  }

  void StartCompositor() {
    m_compositor = Start("xcompmgr");
    ASSERT_TRUE(WaitFor([&] { return X().WindowsRedirected(); })) << "xcompmgr does not composite";
  }
  void StopCompositor() {
    if (!m_compositor) return;
    m_compositor->Signal(SIGTERM);
    m_compositor->Wait(10s);
    m_compositor.reset();
  }

  std::vector<Patch> Changed() { return Patches(X().ReadStored(0, 0, m_w, m_h), m_desktop, m_w, m_h); }
  static long Pixels(const std::vector<Patch>& patches) {
    long n = 0;
    for (const Patch& p : patches) n += p.pixels;
    return n;
  }
  // At most each sprite and one stale saved background of it, each patch
  // of a sprite's size.
  static bool OnlySprites(const std::vector<Patch>& patches, const SpriteProgram& s) {
    for (const Patch& p : patches)
      if (!SpriteSized(p, s)) return false;
    return Pixels(patches) <= 2L * s.count * s.max_w * s.max_h;
  }

  void CloseAndExpectTheDesktop(Process& p) {
    ASSERT_TRUE(p.Running()) << p.Stderr();
    Xdotool({"key", "a"});
    ASSERT_TRUE(p.Wait(10s)) << "a key release did not close the saver";
    EXPECT_EQ(p.ExitCode(), 0);
    std::vector<Patch> left;
    EXPECT_TRUE(WaitFor([&] {
      left = Changed();
      return left.empty();
    }, 10s)) << Pixels(left) << " pixels in " << left.size() << " patches remain, the first " << left[0];
  }

  int m_w = 0, m_h = 0;
  std::vector<std::uint32_t> m_desktop;
  std::unique_ptr<Process> m_compositor;
};

TEST_F(UnderACompositor, AWindowClosedWhileTheSpritesFlyLeavesOnlySpriteSizedPatches) {
  StartCompositor();
  // Redirected is not yet watching: a window mapped before xcompmgr's first
  // paint may never be shown by it.
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, m_w, m_h) == m_desktop; }))
      << "xcompmgr does not show the desktop";
  const SpriteProgram& sp = MordavelSprites();
  xcb_window_t cover = X().MapColoredWindow(0, 0, m_w, m_h, 0xFFFFFF);
  X().Sync();
  const std::vector<std::uint32_t> white(std::size_t(m_w) * m_h, 0xFFFFFF);
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, m_w, m_h) == white; })) << "the white window does not show";
  WriteIni("[Screen Saver]\nFerrowyn-Speed=10\n");
  auto p = Start(sp.program.exe, {"/ani"});
  // The sprites fly over the white window for a while.
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, m_w, m_h) != white; }, 30s))
      << "no sprite over the white window\n" << p->Stderr();
  std::this_thread::sleep_for(1500ms);
  X().DestroyWindow(cover);
  // What the white window covered shows again but under the sprites.
  std::vector<Patch> now;
  EXPECT_TRUE(WaitFor([&] {
    now = Changed();
    return OnlySprites(now, sp);
  }, 20s)) << Pixels(now) << " pixels in " << now.size() << " patches still differ";
  for (int look = 0; look < 4; ++look) {
    now = Changed();
    EXPECT_TRUE(OnlySprites(now, sp)) << "look " << look << ": " << Pixels(now) << " pixels in " << now.size()
                                      << " patches";
    std::this_thread::sleep_for(200ms);
  }
  // The sprites' window takes no input: the pointer reaches the desktop.
  Xdotool({"mousemove", "300", "300"});
  Xdotool({"mousemove", "310", "310"});
  Xdotool({"click", "1"});
  Settle();
  EXPECT_TRUE(p->Running()) << "input over the screen closed the saver";
  CloseAndExpectTheDesktop(*p);
}

TEST_F(UnderACompositor, MayStartAndStopWhileTheSpritesFly) {
  const SpriteProgram& sp = QuintareSprites();
  WriteIni("[Screen Saver]\nVessaro-Speed=10\n");
  auto p = Start(sp.program.exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return !Changed().empty(); }, 30s)) << "nothing drawn\n" << p->Stderr();
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 0) StartCompositor();
    else StopCompositor();
    // The sprites go on over the desktop, and only they.
    int with_sprites = 0;
    for (int look = 0; look < 8; ++look) {
      std::this_thread::sleep_for(250ms);
      const std::vector<Patch> now = Changed();
      with_sprites += !now.empty();
      EXPECT_TRUE(OnlySprites(now, sp)) << "phase " << phase << " look " << look << ": " << Pixels(now)
                                        << " pixels in " << now.size() << " patches";
    }
    EXPECT_GT(with_sprites, 0) << "phase " << phase;
  }
  CloseAndExpectTheDesktop(*p);
}

}  // namespace
}  // namespace e2e
