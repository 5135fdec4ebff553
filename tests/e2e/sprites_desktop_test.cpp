// The sprite savers in desktop mode over a patterned window that the
// server cannot repaint by itself, on screens of every depth: the sprites
// change the screen only in sprite-sized patches, and once a key release
// has closed the saver the screen is exactly as it was, so a missing erase
// fails. Where the root cannot be read, the saver says so and flies the
// sprites in its black window, leaving the desktop alone.
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/desktop_patches.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct DepthCase {
  SpriteProgram sprites;
  const char* screen;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.sprites.program.title << " " << c.screen; }

class SpritesOverPattern : public RealDisplay, public ::testing::WithParamInterface<DepthCase> {
 protected:
  std::string ScreenSpec() const override { return GetParam().screen; }
  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    X().MapPatternWindow(0, 0, X().ScreenWidth(), X().ScreenHeight());
    WriteIni(std::string("[Screen Saver]\n") + GetParam().sprites.program.key_prefix + "-Speed=10\n");
  }
};

TEST_P(SpritesOverPattern, DrawOnlyInSpritePatchesAndLeaveTheDesktopAsItWas) {
  const SpriteProgram& sp = GetParam().sprites;
  const int w = X().ScreenWidth(), h = X().ScreenHeight();
  const std::vector<std::uint32_t> before = X().ReadStored(0, 0, w, h);
  auto p = Start(sp.program.exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, w, h) != before; }, 30s))
      << "nothing was drawn on the desktop\n" << p->Stderr();
  // A few looks while the sprites fly: every change is a sprite-sized patch
  // (two sprites that overlap, or an old and a new place, at most).
  int looks_with_sprites = 0;
  for (int look = 0; look < 6; ++look) {
    const std::vector<Patch> patches = Patches(X().ReadStored(0, 0, w, h), before, w, h);
    if (!patches.empty()) ++looks_with_sprites;
    for (const Patch& q : patches) EXPECT_TRUE(SpriteSized(q, sp)) << "look " << look << ": " << q;
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_GT(looks_with_sprites, 0);
  EXPECT_EQ(p->Stderr(), "");
  ASSERT_TRUE(p->Running()) << p->Stderr();
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s)) << "a key release did not close the saver";
  EXPECT_EQ(p->ExitCode(), 0);
  std::vector<Patch> left_over;
  EXPECT_TRUE(WaitFor([&] {
    left_over = Patches(X().ReadStored(0, 0, w, h), before, w, h);
    return left_over.empty();
  }, 10s)) << left_over.size() << " patches remain, the first " << left_over[0];
}

INSTANTIATE_TEST_SUITE_P(
    Depths, SpritesOverPattern,
    ::testing::Values(DepthCase{QuintareSprites(), "640x480x24"}, DepthCase{MordavelSprites(), "640x480x24"},
                      DepthCase{QuintareSprites(), "1024x768x16"}, DepthCase{MordavelSprites(), "1024x768x16"},
                      DepthCase{MordavelSprites(), "640x480x15"}, DepthCase{QuintareSprites(), "640x480x30"}),
    [](const auto& info) {
      std::string s = std::string(info.param.sprites.program.title) + "_" + info.param.screen;
      for (char& c : s)
        if (c == 'x') c = '_';
      return s;
    });

// A root window whose pixels index colour maps (DirectColor), not colours
// the surfaces carry.
class SpritesOnAColourMapDisplay : public RealDisplay {
 protected:
  std::vector<std::string> ServerArgs() const override { return {"-cc", "5"}; }
};

TEST_F(SpritesOnAColourMapDisplay, FlyInTheBlackSaverWindowAndLeaveTheDesktopAlone) {
  if (!OnPath("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
  // The root's own pattern, which the server paints again when the saver's
  // window goes.
  Tool({"xsetroot", "-mod", "7", "5", "-fg", "#336699", "-bg", "#e0c040"});
  X().Sync();
  const int w = X().ScreenWidth(), h = X().ScreenHeight();
  const std::vector<std::uint32_t> before = X().ReadStored(0, 0, w, h);
  WriteIni("[Screen Saver]\nFerrowyn-Speed=10\n");
  auto p = Start(Mordavel().exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return p->Stderr().find("cannot draw on the desktop") != std::string::npos; }))
      << p->Stderr();
  // The saver's window stays over the screen, black but for the sprites.
  ASSERT_TRUE(WaitForFullScreen().has_value()) << p->Stderr();
  std::vector<std::uint32_t> now;
  EXPECT_TRUE(WaitFor([&] {
    now = X().ReadStored(0, 0, w, h);
    const auto black = std::count(now.begin(), now.end(), now[0]);
    return black > std::ptrdiff_t(now.size()) / 2 && now != before;
  }, 30s)) << "the saver window does not cover the screen";
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, w, h) != now; }, 30s)) << "no sprite moves";
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor([&] { return X().ReadStored(0, 0, w, h) == before; }, 10s)) << "the desktop changed";
}

}  // namespace
}  // namespace e2e
