#include <gtest/gtest.h>

#include "aircraft/support/aircraft_env.h"
#include "platform/win/winapi.h"

namespace {

using testenv::AircraftSaver;
using testenv::DrawnSprite;

std::vector<DrawnSprite> ShownThisTick(AircraftSaver& s, const std::array<bool, 5>& active_before,
                                       const std::array<win::TRect, 5>& draw_before) {
  std::vector<DrawnSprite> drawn;
  auto sprites = s.Sprites();
  for (int i = 0; i < 5; ++i)
    if (active_before[i]) drawn.push_back({draw_before[i], sprites[i].picture, sprites[i].mask});
  return drawn;
}

// Over a patterned desktop, the sprites show through their masks and
// every other pixel stays the desktop's; closing leaves it as it was.
TEST(AircraftDesktop, DrawsOverTheDesktopAndLeavesItAsItWas) {
  AircraftSaver s(800, 600, "", true);
  win::Bitmap& desktop = s.env.Backend().DesktopPixels();
  testenv::FillPattern(desktop);
  s.Show();
  // Start the waiting three on screen paths at once.
  auto sprites = s.Sprites();
  s.form->Active3 = s.form->Active4 = s.form->Active5 = true;
  int drawn_inside = 0;
  for (int t = 0; t < 40; ++t) {
    s.env.Backend().SetTimeOfDay({11, std::uint8_t(t % 60), std::uint8_t(t * 7 % 60), std::uint8_t(t * 13 % 100)});
    std::array<bool, 5> active;
    std::array<win::TRect, 5> draw;
    for (int i = 0; i < 5; ++i) {
      active[i] = *sprites[i].active;
      draw[i] = *sprites[i].draw;
      if (active[i] && draw[i].Right > 0 && draw[i].Left < 800 && draw[i].Bottom > 0 && draw[i].Top < 600)
        ++drawn_inside;
    }
    s.env.Backend().Tick(1);
    std::string first;
    ASSERT_EQ(testenv::CountWrongPixels(desktop, ShownThisTick(s, active, draw), testenv::Pattern, &first), 0)
        << "tick " << t + 1 << " at " << first;
  }
  EXPECT_GT(drawn_inside, 40);  // the sprites were on screen most of the time
  // The window's own surface is never drawn in desktop mode.
  win::Bitmap& window = *s.form->Surface();
  for (int y = 0; y < window.Height(); y += 7)
    for (int x = 0; x < window.Width(); x += 7) ASSERT_EQ(testenv::Pixel(window, x, y), 0u);

  s.form->NativeKeyUp(13, 0);
  EXPECT_TRUE(s.env.App().Terminated());
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_EQ(s.env.Backend().DesktopReleases(), 1);
  EXPECT_EQ(s.form->DrawCanvas, nullptr);
  std::string first;
  EXPECT_EQ(testenv::CountWrongPixels(desktop, {}, testenv::Pattern, &first), 0) << first;
}

// The same over a patterned window, with all five sprites crossing and
// overlapping as they meet.
TEST(AircraftWindow, SpritesComposeInListOrderOverThePattern) {
  AircraftSaver s(640, 480);
  s.Show();
  win::Bitmap& screen = *s.form->Surface();
  testenv::FillPattern(screen);
  auto sprites = s.Sprites();
  // All five on one band, so that right- and left-bound ones cross.
  const int tops[5] = {150, 170, 140, 160, 180};
  for (int i = 0; i < 5; ++i) {
    *sprites[i].active = true;
    const int w = sprites[i].picture->Width(), h = sprites[i].picture->Height();
    const int left = i == 1 || i == 3 ? 640 + 20 * i : -w - 20 * i;
    *sprites[i].draw = *sprites[i].last = win::Rect(left, tops[i], left + w, tops[i] + h);
  }
  int overlaps = 0;
  for (int t = 0; t < 30; ++t) {
    s.env.Backend().SetTimeOfDay({8, std::uint8_t(t), std::uint8_t(t * 11 % 60), std::uint8_t(t * 3)});
    std::array<bool, 5> active;
    std::array<win::TRect, 5> draw;
    for (int i = 0; i < 5; ++i) {
      active[i] = *sprites[i].active;
      draw[i] = *sprites[i].draw;
    }
    for (int i = 0; i < 5; ++i)
      for (int j = i + 1; j < 5; ++j)
        if (active[i] && active[j] && draw[i].Left < draw[j].Right && draw[j].Left < draw[i].Right &&
            draw[i].Top < draw[j].Bottom && draw[j].Top < draw[i].Bottom && draw[i].Right > 0 &&
            draw[i].Left < 640)
          ++overlaps;
    s.env.Backend().Tick(1);
    std::string first;
    ASSERT_EQ(testenv::CountWrongPixels(screen, ShownThisTick(s, active, draw), testenv::Pattern, &first), 0)
        << "tick " << t + 1 << " at " << first;
  }
  EXPECT_GT(overlaps, 5);
}

// Under a sprite's old place, what another program drew meanwhile gives way
// to the saved background; elsewhere the live desktop is read.
TEST(AircraftDesktop, SavedBackgroundIsCarriedUnderTheSprites) {
  AircraftSaver s(800, 600, "", true);
  win::Bitmap& desktop = s.env.Backend().DesktopPixels();
  testenv::FillPattern(desktop);
  s.Show();
  s.form->DrawRect1 = s.form->LastRect1 = win::Rect(-150, 200, 0, 270);
  for (int t = 0; t < 10; ++t) s.env.Backend().Tick(1);
  // The last tick drew sprite 1 at LastRect1; paint under it and beside it.
  const win::TRect at = s.form->LastRect1;
  ASSERT_GT(at.Left, 100);
  testenv::Pixel(desktop, at.Left + 1, at.Top + 1) = 0xABCDEF;  // a transparent corner
  testenv::Pixel(desktop, 10, 590) = 0x123456;                   // far from every sprite
  s.form->NativeKeyUp(13, 0);
  EXPECT_EQ(testenv::Pixel(desktop, at.Left + 1, at.Top + 1), testenv::Pattern(at.Left + 1, at.Top + 1));
  EXPECT_EQ(testenv::Pixel(desktop, 10, 590), 0x123456u);
}

}  // namespace
