// The sprite savers over a patterned desktop on a real X server: the
// sprites change the root's pixels only in sprite-sized patches, and once
// a key release has closed the saver the root is exactly as it was.
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct SpriteProgram {
  ProgramInfo program;
  int max_w, max_h;  // the largest sprite's size
};

class SpritesOverPattern : public RealDisplay, public ::testing::WithParamInterface<SpriteProgram> {
 protected:
  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
    Tool({"xsetroot", "-mod", "7", "5", "-fg", "#336699", "-bg", "#e0c040"});
    X().Sync();
  }

  struct Patch {
    int left, top, right, bottom, pixels;
  };

  // The 8-connected patches of pixels that differ from the reference.
  std::vector<Patch> Patches(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& ref,
                             int w, int h) {
    std::vector<Patch> out;
    std::vector<char> seen(now.size(), 0);
    std::vector<int> stack;
    for (int i = 0; i < w * h; ++i) {
      if (seen[std::size_t(i)] || now[std::size_t(i)] == ref[std::size_t(i)]) continue;
      Patch p{i % w, i / w, i % w + 1, i / w + 1, 0};
      stack.push_back(i);
      seen[std::size_t(i)] = 1;
      while (!stack.empty()) {
        const int k = stack.back();
        stack.pop_back();
        const int x = k % w, y = k / w;
        ++p.pixels;
        p.left = std::min(p.left, x);
        p.top = std::min(p.top, y);
        p.right = std::max(p.right, x + 1);
        p.bottom = std::max(p.bottom, y + 1);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const int n = ny * w + nx;
            if (seen[std::size_t(n)] || now[std::size_t(n)] == ref[std::size_t(n)]) continue;
            seen[std::size_t(n)] = 1;
            stack.push_back(n);
          }
      }
      out.push_back(p);
    }
    return out;
  }
};

TEST_P(SpritesOverPattern, DrawOnlyInSpritePatchesAndLeaveTheRootAsItWas) {
  const SpriteProgram& sp = GetParam();
  const int w = X().ScreenWidth(), h = X().ScreenHeight();
  const std::vector<std::uint32_t> before = X().ReadScreen(0, 0, w, h);
  ASSERT_NE(std::count(before.begin(), before.end(), before[0]), std::ptrdiff_t(before.size()))
      << "the root shows no pattern";
  WriteIni(std::string("[Screen Saver]\n") + sp.program.key_prefix + "-Speed=10\n");
  auto p = Start(sp.program.exe, {"/ani"});
  ASSERT_TRUE(WaitFor([&] { return X().ReadScreen(0, 0, w, h) != before; }, 30s))
      << "nothing was drawn on the desktop\n" << p->Stderr();
  // A few looks while the sprites fly: every change is a sprite-sized patch
  // (two sprites that overlap, or an old and a new place, at most).
  int looks_with_sprites = 0;
  for (int look = 0; look < 8; ++look) {
    const std::vector<std::uint32_t> now = X().ReadScreen(0, 0, w, h);
    const std::vector<Patch> patches = Patches(now, before, w, h);
    if (!patches.empty()) ++looks_with_sprites;
    for (const Patch& q : patches) {
      EXPECT_LE(q.right - q.left, 2 * sp.max_w + 60) << "look " << look;
      EXPECT_LE(q.bottom - q.top, 2 * sp.max_h + 20) << "look " << look;
    }
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_GT(looks_with_sprites, 0);
  ASSERT_TRUE(p->Running()) << p->Stderr();
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s)) << "a key release did not close the saver";
  EXPECT_EQ(p->ExitCode(), 0);
  std::vector<Patch> left_over;
  const bool restored = WaitFor([&] {
    const std::vector<std::uint32_t> now = X().ReadScreen(0, 0, w, h);
    left_over = Patches(now, before, w, h);
    return left_over.empty();
  }, 10s);
  EXPECT_TRUE(restored) << left_over.size() << " patches remain, the first at " << left_over[0].left << ","
                        << left_over[0].top;
}

INSTANTIATE_TEST_SUITE_P(SpritePrograms, SpritesOverPattern,
                         ::testing::Values(SpriteProgram{Quintare(), 200, 108}, SpriteProgram{Mordavel(), 269, 104}),
                         [](const auto& info) { return std::string(info.param.program.title); });

}  // namespace
}  // namespace e2e
