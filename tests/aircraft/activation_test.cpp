/*
 * Checks the state that showing the aircraft saver leaves behind, in window and in desktop mode:
 * canvas, drawing size, motion limits, sprite rectangles, composition image and timer. Each test
 * builds its own AircraftSaver, changes the form if it needs to, and calls Show, which runs the
 * activation. Some then tick the headless backend or send a key, to see the first movement or the
 * release of the desktop DC.
 */
#include <gtest/gtest.h>

#include "aircraft/support/aircraft_env.h"
#include "platform/win/winapi.h"

namespace {

using testenv::AircraftSaver;
using win::Rect;

TEST(AircraftActivation, WindowModeOn640x480) {
  AircraftSaver s;
  s.Show();
  auto* f = s.form;
  EXPECT_TRUE(f->FirstMove);
  EXPECT_EQ(f->DrawCanvas, &f->Canvas());
  EXPECT_EQ(f->ScreenWidth, 640);
  EXPECT_EQ(f->ScreenHeight, 480);
  // The limits lie 400 pixels outside the drawing area: 640 + 400 = 1040 on the right, -400 on the
  // left.
  EXPECT_EQ(f->RightLimit, 1040);
  EXPECT_EQ(f->LeftLimit, -400);
  const bool active[] = {true, true, false, false, false};
  // Every start place is outside the 640 by 480 area. Sprite 2 starts at its bottom right corner,
  // 640 + 200 = 840 and 480 + 72 = 552.
  const win::TRect draw[] = {Rect(-300, 0, -150, 70), Rect(640, 480, 840, 552), Rect(-350, 0, -171, 108),
                             Rect(640, 0, 797, 106), Rect(-300, 0, -150, 79)};
  const win::TRect pic[] = {Rect(0, 0, 150, 70), Rect(0, 0, 200, 72), Rect(0, 0, 179, 108),
                            Rect(0, 0, 157, 106), Rect(0, 0, 150, 79)};
  auto sprites = s.Sprites();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(*sprites[i].active, active[i]) << "sprite " << i + 1;
    EXPECT_EQ(*sprites[i].draw, draw[i]) << "sprite " << i + 1;
    // Last starts equal to draw, as no sprite has moved yet.
    EXPECT_EQ(*sprites[i].last, draw[i]) << "sprite " << i + 1;
    EXPECT_EQ(*sprites[i].pic, pic[i]) << "sprite " << i + 1;
  }
  EXPECT_EQ(f->temp->Width(), 640);
  EXPECT_EQ(f->temp->Height(), 480);
  // SizeTemp sets the size of the control; the bitmap behind it must have the same size, since the
  // sprites are composed there.
  EXPECT_EQ(f->temp->Picture().Width(), 640);
  EXPECT_EQ(f->temp->Picture().Height(), 480);
  EXPECT_EQ(f->temp->Canvas().CopyMode, win::SRCCOPY);
  EXPECT_EQ(f->AnimationTimer->Interval(), 100u);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

TEST(AircraftActivation, PicturesKeepTheirBitmapSizesUnderTheirControls) {
  AircraftSaver s;
  struct Size {
    vcl::TImage* image;
    int control_w, control_h, bitmap_w, bitmap_h;
  };
  auto* f = s.form;
  // Control and bitmap sizes may differ: Sprite1 is 150 by 70 over a bitmap of 147 by 72. The
  // sprite rectangles follow the control, so PicRect1 is 150 by 70.
  const Size sizes[] = {
      {f->Sprite1, 150, 70, 147, 72},      {f->Sprite1Mask, 147, 72, 147, 72},
      {f->Sprite2, 200, 72, 198, 66},      {f->Sprite2Mask, 200, 72, 198, 66},
      {f->Sprite3, 179, 108, 179, 108},    {f->Sprite4Mask, 157, 106, 157, 106},
      {f->Sprite5, 150, 79, 150, 79},      {f->Sprite5Mask, 150, 79, 150, 79},
  };
  for (const Size& z : sizes) {
    EXPECT_EQ(z.image->Width(), z.control_w) << z.image->Name();
    EXPECT_EQ(z.image->Height(), z.control_h) << z.image->Name();
    EXPECT_EQ(z.image->Picture().Width(), z.bitmap_w) << z.image->Name();
    EXPECT_EQ(z.image->Picture().Height(), z.bitmap_h) << z.image->Name();
    EXPECT_FALSE(z.image->Visible()) << z.image->Name();
  }
  EXPECT_EQ(f->Sprite2old->Name(), "Sprite2old");
  EXPECT_EQ(f->Sprite1Copy->Width(), 147);
  EXPECT_EQ(f->Sprite2Copy->Width(), 200);
  EXPECT_EQ(f->AnimationTimer->Interval(), 100u);  // the design interval
}

TEST(AircraftActivation, DesktopModeOn800x600) {
  AircraftSaver s(800, 600, "", true);
  s.Show();
  auto* f = s.form;
  EXPECT_EQ(f->ScreenWidth, 800);
  EXPECT_EQ(f->ScreenHeight, 600);
  EXPECT_EQ(f->RightLimit, 1200);
  // The screen width plus 1000, so the window lies wholly to the right of the 800 pixels.
  EXPECT_EQ(f->Left(), 1800);
  // The move must reach the native window, not just the form's property.
  EXPECT_EQ(s.env.Backend().LastWindow()->Left(), 1800);
  EXPECT_NE(f->DrawCanvas, &f->Canvas());
  EXPECT_EQ(f->DrawCanvas, f->DesktopCanvas());
  EXPECT_EQ(win::DesktopDCsHeld(), 1);
  EXPECT_EQ(f->DrawRect2, Rect(800, 600, 1000, 672));
  EXPECT_EQ(f->DrawRect4, Rect(800, 0, 957, 106));
  EXPECT_EQ(f->temp->Picture().Width(), 800);
  EXPECT_EQ(f->temp->Picture().Height(), 600);
  // A key closes the saver, and closing gives the desktop DC back exactly once.
  f->NativeKeyUp(65, 0);
  EXPECT_TRUE(s.env.App().Terminated());
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_EQ(s.env.Backend().DesktopReleases(), 1);
}

TEST(AircraftActivation, FirstTickChangesNothingVisible) {
  AircraftSaver s;
  s.Show();
  win::Bitmap& screen = *s.form->Surface();
  // The two active sprites are drawn at their start places, outside the surface, so each pixel
  // keeps its 0.
  s.env.Backend().Tick(1);
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) ASSERT_EQ(testenv::Pixel(screen, x, y), 0u) << x << "," << y;
  // Sprites 1 and 2 were drawn at their start places and moved on.
  EXPECT_EQ(s.form->LastRect1, Rect(-300, 0, -150, 70));
  // Sprite 1 goes 30 to the right. Its height also changes by random draws, so only Left is
  // compared.
  EXPECT_EQ(s.form->DrawRect1.Left, -270);
  EXPECT_EQ(s.form->LastRect2, Rect(640, 480, 840, 552));
  // Sprite 2 has a fixed step of -60 and -10: 640 becomes 580 and 480 becomes 470.
  EXPECT_EQ(s.form->DrawRect2, Rect(580, 470, 780, 542));
}

}  // namespace

namespace {

TEST(AircraftActivation, WindowModeTakesTheClientArea) {
  AircraftSaver s(800, 600);
  s.form->WindowState = vcl::TWindowState::wsNormal;
  // A client area smaller than the 800 by 600 screen shows which of the two the activation
  // measures.
  s.form->SetClientWidth(300);
  s.form->SetClientHeight(200);
  s.Show();
  EXPECT_EQ(s.form->ScreenWidth, 300);
  EXPECT_EQ(s.form->ScreenHeight, 200);
  EXPECT_EQ(s.form->RightLimit, 700);
  // Sprite 2 starts at the client area's corner: 300 + 200 = 500 and 200 + 72 = 272.
  EXPECT_EQ(s.form->DrawRect2, Rect(300, 200, 500, 272));
}

// A sum past 16 bits ends the activation at that step: what came before
// stays set, the rest keeps its earlier values, and ticks go on safely.
TEST(AircraftActivation, OverflowEndsTheActivationAtItsStep) {
  // The width itself fits 16 bits, but 32000 + 1000 = 33000 does not, so the step that moves the
  // window fails.
  AircraftSaver s(32000, 8, "", true);
  s.Show();
  const auto& boxes = s.env.Backend().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Integer overflow.");
  EXPECT_EQ(s.form->ScreenWidth, 32000);
  EXPECT_EQ(s.form->DrawCanvas, s.form->DesktopCanvas());
  // The canvas was made before the failing step, so its DC is still held here and closing has to
  // release it.
  EXPECT_EQ(win::DesktopDCsHeld(), 1);
  EXPECT_EQ(s.form->Left(), 0);       // the move overflowed
  EXPECT_EQ(s.form->RightLimit, 0);   // never reached
  EXPECT_EQ(s.form->AnimationTimer->Interval(), 100u);
  s.env.Backend().Tick(5);
  s.form->NativeKeyUp(65, 0);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
}

}  // namespace
