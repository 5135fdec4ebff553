// What the picture saver's ticks present: only the pixels that changed,
// while the window shows the whole off-screen image after every tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/support/saver_env.h"
#include "support/present_check.h"

namespace {

using pictest::PatternBmp;
using pictest::SaverEnv;

struct File {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

struct Mode {
  const char* name;
  int screen_w, screen_h;
  std::string settings;
  std::vector<File> files;
  int ticks;
};

// The window against a whole copy of the off-screen image.
::testing::AssertionResult WindowIsWholeImage(SaverEnv& s) {
  const win::Bitmap& image = *s.Form().WholeScreen->Picture().Bitmap().Handle();
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) != pictest::At(image, x, y))
        return ::testing::AssertionFailure() << "window differs at (" << x << "," << y << ")";
  return ::testing::AssertionSuccess();
}

class PicturePresent : public ::testing::TestWithParam<Mode> {};

TEST_P(PicturePresent, OnlyChangedPixelsAndTheWholeImageEveryTick) {
  const Mode& m = GetParam();
  SaverEnv s(m.screen_w, m.screen_h);
  for (const File& f : m.files) pictest::WriteBytes(s.Bitmaps() / f.name, f.bytes);
  if (m.files.empty()) s.Bitmaps();
  s.Settings(m.settings);
  s.Start();
  testenv::PresentWatch watch(s.Backend(), s.Form());
  std::uint64_t changed = 0;
  for (int t = 1; t <= m.ticks; ++t) {
    // Changes pick the files in turn.
    if (m.files.size() > 1)
      s.Backend().SetTimeOfDay(pictest::TimeFor(t / 7 % int(m.files.size()), int(m.files.size())));
    ASSERT_TRUE(watch.Tick()) << m.name << " tick " << t;
    changed += watch.Changed();
    // A change (every whole second, between animation ticks of 166 ms)
    // leaves the window as it is until the next animation tick.
    if (m.settings.find("Chg Delay=1") != std::string::npos && s.Backend().Now() % 1000 == 0) {
      EXPECT_EQ(watch.Changed(), 0u) << m.name << " tick " << t;
      continue;
    }
    ASSERT_TRUE(WindowIsWholeImage(s)) << m.name << " tick " << t;
  }
  EXPECT_GT(changed, 0u) << m.name;
}

std::vector<std::uint8_t> Garbage() { return std::vector<std::uint8_t>(64, 0x42); }

INSTANTIATE_TEST_SUITE_P(
    Modes, PicturePresent,
    ::testing::Values(
        Mode{"centred", 320, 200, "Corvalen-Move=0\n", {}, 30},
        Mode{"moving", 120, 80, "Corvalen-Chg Delay=0\n", {{"p.bmp", PatternBmp(30, 20)}}, 300},
        // Past the bottom rebound (tick 381).
        Mode{"moving_builtin", 640, 480, "Corvalen-Chg Delay=0\n", {}, 400},
        Mode{"trails", 120, 80, "Corvalen-Trails=1\nCorvalen-Chg Delay=0\n", {{"p.bmp", PatternBmp(30, 20)}},
             300},
        Mode{"larger_than_screen", 60, 40, "Corvalen-Chg Delay=0\n", {{"p.bmp", PatternBmp(70, 50)}}, 20},
        // Ticks of 166 ms and a change every second.
        Mode{"change_of_picture", 120, 80, "Corvalen-Speed=3\nCorvalen-Chg Delay=1\n",
             {{"a.bmp", PatternBmp(30, 20)}, {"b.bmp", pictest::SolidBmp(50, 10, 0xFF0000)}}, 300},
        Mode{"change_centred", 120, 80, "Corvalen-Speed=3\nCorvalen-Chg Delay=1\nCorvalen-Move=0\n",
             {{"a.bmp", PatternBmp(30, 20)}, {"b.bmp", pictest::SolidBmp(50, 10, 0xFF0000)}}, 300},
        // A failed load: the previous picture scaled into a moving square.
        Mode{"failed_load", 120, 80, "Corvalen-Speed=3\nCorvalen-Chg Delay=1\n",
             {{"a.bmp", PatternBmp(30, 20)}, {"b.bmp", Garbage()}}, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PicturePresent, CentredPresentsNothingOnceShown) {
  SaverEnv s;
  s.Bitmaps();
  s.Settings("Corvalen-Move=0\n");
  s.Start();
  auto* w = s.Backend().LastWindow();
  s.Backend().Tick(1);
  EXPECT_TRUE(s.ShowsBuiltinAt(205, 190));
  const std::uint64_t flushes = s.Backend().Flushes();
  w->ClearPresented();
  s.Backend().Tick(50);
  EXPECT_EQ(w->PresentCount(), 0u);
  EXPECT_EQ(s.Backend().Flushes(), flushes);
  EXPECT_TRUE(s.ShowsBuiltinAt(205, 190));
}

// The moving picture presents one rectangle a tick, within the union of
// its old and new places.
TEST(PicturePresent, MovingPresentsWithinItsOldAndNewPlaces) {
  SaverEnv s(200, 150);
  pictest::WriteBytes(s.Bitmaps() / "p.bmp", PatternBmp(40, 30));
  s.Settings("Corvalen-Chg Delay=0\n");
  auto& f = s.Start();
  auto* w = s.Backend().LastWindow();
  s.Backend().Tick(1);
  for (int t = 0; t < 20; ++t) {
    const win::TRect last = f.LastRect(), next = f.DrawRect();
    w->ClearPresented();
    s.Backend().Tick(1);
    const std::vector<win::IntRect> p = w->Presented();
    ASSERT_EQ(p.size(), 1u) << "tick " << t;
    const win::IntRect both{std::min(last.Left, next.Left), std::min(last.Top, next.Top),
                            std::max(last.Right, next.Right), std::max(last.Bottom, next.Bottom)};
    EXPECT_TRUE(both.Contains(p[0])) << testenv::RectText(p[0]) << " tick " << t;
    EXPECT_GE(p[0].Area(), 40 * 30) << "tick " << t;
  }
}

}  // namespace
