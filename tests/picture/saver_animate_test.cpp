// The picture saver's animation step: black-out, draw, show, move and
// rebound, trails, and the centred picture, read back from the window.
#include <gtest/gtest.h>

#include <set>

#include "picture/support/saver_env.h"

namespace {

using pictest::At;
using pictest::Builtin;
using pictest::PatternBmp;
using pictest::PatternColour;
using pictest::SaverEnv;
using pictest::SolidBmp;
using pictest::Str;

constexpr std::uint32_t kRed = 0xFF0000;

TEST(PictureAnimate, BuiltinCentredOn640x480) {
  SaverEnv s;
  s.Bitmaps();
  s.Settings("Corvalen-Move=0\n");
  auto& f = s.Start();
  EXPECT_EQ(f.DrawRect(), win::Rect(205, 190, 435, 290));
  // Composed off screen only: the window is still black.
  EXPECT_TRUE(s.ShowsBlack());
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(205, 190));
  // The picture's own look: a red frame, grey lettering, nothing else.
  EXPECT_EQ(s.Pixel(205 + 10, 190 + 49), kRed);
  EXPECT_EQ(s.Pixel(205 + 217, 190 + 49), kRed);
  EXPECT_EQ(s.Pixel(205 + 110, 190 + 13), kRed);
  EXPECT_EQ(s.Pixel(205 + 110, 190 + 85), kRed);
  EXPECT_EQ(s.Pixel(205 + 9, 190 + 49), 0u);
  EXPECT_EQ(s.Pixel(205 + 110, 190 + 86), 0u);
  std::set<std::uint32_t> colours;
  int grey = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 230; ++x) {
      std::uint32_t c = s.Pixel(205 + x, 190 + y);
      colours.insert(c);
      if (c == 0xC0C0C0) {
        ++grey;
        EXPECT_TRUE((y >= 30 && y <= 48) || (y >= 54 && y <= 72)) << x << "," << y;
      }
    }
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0, kRed, 0xC0C0C0}));
  EXPECT_GT(grey, 300);
  // The next tick blacks out and draws the same frame: the window keeps
  // showing it, and as no pixel changed, nothing is presented.
  auto* w = s.Backend().LastWindow();
  w->ClearPresented();
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(205, 190));
  EXPECT_TRUE(w->Presented().empty());
}

struct CentreCase {
  int screen_w, screen_h, pic_w, pic_h;
  int left, top;
};

TEST(PictureAnimate, CentredPlaces) {
  const CentreCase cases[] = {
      {101, 61, 20, 10, 40, 25},   // the odd spare pixel goes right and down
      {100, 60, 105, 10, -2, 25},  // wider: two columns cut left, three right
      {100, 60, 20, 65, 40, -2},   // taller: truncated toward zero
      {20, 10, 20, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SaverEnv s(c.screen_w, c.screen_h);
    pictest::WriteBytes(s.Bitmaps() / "p.bmp", PatternBmp(c.pic_w, c.pic_h));
    s.Settings("Corvalen-Move=0\nCorvalen-Trails=1\n");
    auto& f = s.Start();
    std::string name = std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h);
    ASSERT_TRUE(s.BoxTexts().empty()) << name;
    EXPECT_EQ(f.DrawRect(), win::Rect(c.left, c.top, c.left + c.pic_w, c.top + c.pic_h)) << name;
    s.Backend().Tick(1);
    EXPECT_TRUE(s.ShowsOnly(c.left, c.top, c.pic_w, c.pic_h, PatternColour)) << name;
    // Still: the same frame at every tick, trails or not.
    s.Backend().Tick(7);
    EXPECT_TRUE(s.ShowsOnly(c.left, c.top, c.pic_w, c.pic_h, PatternColour)) << name;
    EXPECT_EQ(f.DrawRect(), f.LastRect()) << name;
    EXPECT_EQ(f.StepX(), 1) << name;
  }
}

TEST(PictureAnimate, MoveSetsOffFromTheCorner) {
  SaverEnv s;
  s.Bitmaps();
  auto& f = s.Start();
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(0, 0));
  EXPECT_EQ(f.LastRect(), win::Rect(0, 0, 230, 100));
  EXPECT_EQ(f.DrawRect(), win::Rect(1, 1, 231, 101));
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(1, 1));
  EXPECT_EQ(f.LastRect(), win::Rect(1, 1, 231, 101));
}

TEST(PictureAnimate, BuiltinTouchesBottomThenRight) {
  SaverEnv s;
  s.Bitmaps();
  s.Settings("Corvalen-Chg Delay=0\n");
  auto& f = s.Start();
  s.Backend().Tick(379);
  EXPECT_EQ(f.DrawRect().Top, 379);
  EXPECT_EQ(f.StepY(), 1);
  // The move onto the bottom edge turns the step before the draw there.
  s.Backend().Tick(1);
  EXPECT_EQ(f.DrawRect().Top, 380);
  EXPECT_EQ(f.StepY(), -1);
  s.Backend().Tick(1);  // the 381st
  EXPECT_TRUE(s.ShowsBuiltinAt(380, 380));
  EXPECT_EQ(f.LastRect(), win::Rect(380, 380, 610, 480));
  EXPECT_EQ(f.DrawRect().Top, 379);
  EXPECT_EQ(f.StepX(), 1);
  s.Backend().Tick(28);
  EXPECT_EQ(f.StepX(), 1);
  s.Backend().Tick(1);
  EXPECT_EQ(f.DrawRect(), win::Rect(410, 350, 640, 450));
  EXPECT_EQ(f.StepX(), -1);
  s.Backend().Tick(1);  // the 411th
  EXPECT_TRUE(s.ShowsBuiltinAt(410, 350));
  EXPECT_EQ(f.LastRect(), win::Rect(410, 350, 640, 450));
  EXPECT_EQ(f.StepX(), -1);
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(409, 349));
}

struct Place {
  int tick, left, top;
};

TEST(PictureAnimate, ReboundsAtEachEdge) {
  // A 20x10 picture on a 100x60 screen: x runs 0..80, y 0..50, back and forth.
  const Place places[] = {
      {1, 0, 0},    {2, 1, 1},     {51, 50, 50}, {52, 51, 49},  // bottom
      {81, 80, 20}, {82, 79, 19},                                // right
      {101, 60, 0}, {102, 59, 1},                                // top
      {151, 10, 50}, {161, 0, 40}, {162, 1, 39},                 // bottom, left
  };
  SaverEnv s(100, 60);
  pictest::WriteBytes(s.Bitmaps() / "p.bmp", PatternBmp(20, 10));
  s.Settings("Corvalen-Chg Delay=0\n");
  auto& f = s.Start();
  int done = 0;
  for (const auto& p : places) {
    s.Backend().Tick(p.tick - done);
    done = p.tick;
    EXPECT_EQ(f.LastRect(), win::Rect(p.left, p.top, p.left + 20, p.top + 10)) << "tick " << p.tick;
    EXPECT_TRUE(s.ShowsOnly(p.left, p.top, 20, 10, PatternColour)) << "tick " << p.tick;
  }
}

TEST(PictureAnimate, PictureAsLargeAsTheScreenAlternates) {
  struct Case {
    int pic_w, pic_h;
    int lefts[4], tops[4];
  };
  const Case cases[] = {
      {100, 10, {0, 1, 0, 1}, {0, 1, 2, 3}},
      {20, 60, {0, 1, 2, 3}, {0, 1, 0, 1}},
      {120, 70, {0, 1, 0, 1}, {0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    SaverEnv s(100, 60);
    pictest::WriteBytes(s.Bitmaps() / "p.bmp", PatternBmp(c.pic_w, c.pic_h));
    s.Start();
    for (int i = 0; i < 4; ++i) {
      s.Backend().Tick(1);
      EXPECT_TRUE(s.ShowsOnly(c.lefts[i], c.tops[i], c.pic_w, c.pic_h, PatternColour))
          << c.pic_w << "x" << c.pic_h << " tick " << i + 1;
    }
  }
}

TEST(PictureAnimate, TrailsStayOnlyWhenAsked) {
  for (bool trails : {false, true}) {
    SaverEnv s(100, 60);
    pictest::WriteBytes(s.Bitmaps() / "p.bmp", SolidBmp(20, 10, kRed));
    s.Settings(trails ? "Corvalen-Trails=1\n" : "Corvalen-Trails=0\n");
    s.Start();
    s.Backend().Tick(3);  // drawn at (0,0), (1,1), (2,2)
    auto red_at = [&](int x, int y) {
      for (int k = trails ? 0 : 2; k <= 2; ++k)
        if (x >= k && x < k + 20 && y >= k && y < k + 10) return kRed;
      return 0u;
    };
    EXPECT_TRUE(s.ShowsOnly(0, 0, 22, 12, red_at)) << "trails " << trails;
  }
}

TEST(PictureAnimate, ChangeClearsTrailsAndRestartsAtTheCorner) {
  // A 20x10 picture on 60x40: x turns at tick 41, y at tick 31, so at the
  // change (tick 40, 2 s at 50 ms) it moves up and left.
  SaverEnv s(60, 40);
  pictest::WriteBytes(s.Bitmaps() / "p.bmp", SolidBmp(20, 10, kRed));
  s.Settings("Corvalen-Speed=10\nCorvalen-Trails=1\nCorvalen-Chg Delay=2\n");
  auto& f = s.Start();
  s.Backend().Advance(1990);  // 39 ticks
  EXPECT_EQ(f.LastRect(), win::Rect(38, 22, 58, 32));
  EXPECT_EQ(f.StepX(), 1);
  EXPECT_EQ(f.StepY(), -1);
  s.Backend().Advance(10);  // the 40th tick, then the change
  EXPECT_EQ(s.Pixel(0, 0), kRed);    // the trail of the first tick
  EXPECT_EQ(s.Pixel(45, 39), kRed);  // and of the 31st, at the bottom
  EXPECT_EQ(f.DrawRect(), win::Rect(0, 0, 20, 10));
  EXPECT_EQ(f.LastRect(), win::Rect(0, 0, 20, 10));
  EXPECT_EQ(f.StepX(), 1);
  EXPECT_EQ(f.StepY(), 1);
  s.Backend().Advance(50);
  EXPECT_TRUE(s.ShowsOnly(0, 0, 20, 10, [](int, int) { return kRed; }));
  EXPECT_EQ(f.DrawRect(), win::Rect(1, 1, 21, 11));
}

}  // namespace

namespace {

// Pictures of every depth reach the window in their own colours.
TEST(PictureAnimate, EveryDepthShowsItsColours) {
  const win::RGBQuad palette[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  const std::uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  auto index = [](int x, int y) { return (x + 2 * y) % 4; };
  struct Case {
    const char* name;
    win::PixelFormat format;
  };
  const Case cases[] = {{"4-bit", win::PixelFormat::Pal4}, {"8-bit", win::PixelFormat::Pal8}};
  for (const auto& c : cases) {
    win::Bitmap bm(8, 6, c.format);
    for (int i = 0; i < 4; ++i) bm.Palette()[std::size_t(i)] = palette[i];
    bm.SetPaletteSize(c.format == win::PixelFormat::Pal4 ? 16 : 256);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* row = bm.Scanline(y);
        if (c.format == win::PixelFormat::Pal8) row[x] = std::uint8_t(index(x, y));
        else row[x / 2] = std::uint8_t(row[x / 2] | (index(x, y) << (x % 2 ? 0 : 4)));
      }
    SaverEnv s(20, 10);
    pictest::WriteBytes(s.Bitmaps() / "p.bmp", win::WriteBmp(bm));
    s.Settings("Corvalen-Move=0\n");
    s.Start();
    ASSERT_TRUE(s.BoxTexts().empty()) << c.name;
    s.Backend().Tick(1);
    EXPECT_TRUE(s.ShowsOnly(6, 2, 8, 6, [&](int x, int y) { return rgb[index(x, y)]; })) << c.name;
  }
  // A black and white picture: set bits white, clear ones black.
  win::Bitmap mono(8, 2, win::PixelFormat::Mono1);
  mono.Palette()[0] = {0, 0, 0, 0};
  mono.Palette()[1] = {255, 255, 255, 0};
  mono.SetPaletteSize(2);
  mono.Scanline(0)[0] = 0xA5;  // 10100101
  mono.Scanline(1)[0] = 0x0F;
  SaverEnv s(20, 10);
  pictest::WriteBytes(s.Bitmaps() / "p.bmp", win::WriteBmp(mono));
  s.Settings("Corvalen-Move=0\n");
  s.Start();
  ASSERT_TRUE(s.BoxTexts().empty());
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsOnly(6, 4, 8, 2, [&](int x, int y) {
    std::uint8_t bits = y == 0 ? 0xA5 : 0x0F;
    return (bits >> (7 - x)) & 1 ? 0xFFFFFFu : 0u;
  }));
}

}  // namespace
