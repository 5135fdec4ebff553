/*
 * Checks the state in which the logo saver's activation leaves its form: movement limits, starting
 * places, picture buffer, canvas and timer. LogoSaver creates the form with its design values and
 * Show runs the activation, so a test that reads design values must do so without calling Show.
 * Window mode draws on the form's own canvas; desktop mode draws on the screen's pixels and has to
 * give them back unchanged. The last test makes the activation fail halfway and checks which
 * values were already set.
 */
#include <gtest/gtest.h>

#include "logo/support/logo_env.h"
#include "platform/win/winapi.h"

namespace {

using testenv::LogoSaver;
using win::Rect;

TEST(LogoActivation, WindowModeOn640x480) {
  LogoSaver s;
  s.Show();
  auto* f = s.form;
  EXPECT_TRUE(f->FirstMove);
  EXPECT_FALSE(f->Entered2);
  EXPECT_EQ(f->StepX2, 30);
  EXPECT_EQ(f->StepY2, 10);
  EXPECT_EQ(f->DrawCanvas, &f->Canvas());
  EXPECT_EQ(f->ScreenWidth, 640);
  EXPECT_EQ(f->ScreenHeight, 480);
  // The right and bottom limits lie 50 beyond the screen: 640 + 50 and 480 + 50.
  EXPECT_EQ(f->RightLimit, 690);
  EXPECT_EQ(f->LeftLimit, -50);
  EXPECT_EQ(f->TopLimit, -200);
  EXPECT_EQ(f->BottomLimit, 530);
  // All three sprites start outside the screen. The first ends at -50, and the others begin at the
  // screen width, so the second spans 640 to 640 + 269 = 909.
  EXPECT_EQ(f->DrawRect1, Rect(-200, 0, -50, 58));
  EXPECT_EQ(f->DrawRect2, Rect(640, 100, 909, 204));
  EXPECT_EQ(f->DrawRect3, Rect(640, 200, 790, 258));
  EXPECT_EQ(f->LastRect1, f->DrawRect1);
  EXPECT_EQ(f->LastRect2, f->DrawRect2);
  EXPECT_EQ(f->LastRect3, f->DrawRect3);
  EXPECT_EQ(f->PicRect1, Rect(0, 0, 150, 58));
  EXPECT_EQ(f->PicRect2, Rect(0, 0, 269, 104));
  EXPECT_EQ(f->PicRect3, Rect(0, 0, 150, 58));
  // The buffer grows from its design size of 97 by 49 to the full screen.
  EXPECT_EQ(f->temp->Width(), 640);
  EXPECT_EQ(f->temp->Height(), 480);
  EXPECT_EQ(f->temp->Picture().Width(), 640);
  EXPECT_EQ(f->temp->Picture().Height(), 480);
  // With no stored speed the default interval replaces the design value of 70.
  EXPECT_EQ(f->AnimationTimer->Interval(), 100u);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

TEST(LogoActivation, ImagesFollowTheirPictures) {
  LogoSaver s;
  auto* f = s.form;
  struct Size {
    vcl::TImage* image;
    int w, h;
    bool picture;
  };
  // The images marked false hold no picture yet, but already have the size of the sprite they
  // belong to, except temp, which gets its size at activation.
  const Size sizes[] = {{f->Sprite1, 150, 58, true},      {f->Sprite1Mask, 150, 58, true},
                        {f->Sprite2Mask, 269, 104, true}, {f->Sprite1Copy, 150, 58, false},
                        {f->Sprite2Copy, 269, 104, false}, {f->Sprite1Old, 150, 58, false},
                        {f->Sprite2old, 269, 104, false}, {f->Sprite3Copy, 150, 58, false},
                        {f->Sprite3Old, 150, 58, false},  {f->temp, 97, 49, false},
                        {f->Sprite2, 269, 104, true}};
  for (const Size& z : sizes) {
    EXPECT_EQ(z.image->Width(), z.w) << z.image->Name();
    EXPECT_EQ(z.image->Height(), z.h) << z.image->Name();
    EXPECT_EQ(!z.image->Picture().Empty(), z.picture) << z.image->Name();
    EXPECT_TRUE(z.image->AutoSize) << z.image->Name();
    EXPECT_FALSE(z.image->Visible()) << z.image->Name();
  }
  EXPECT_EQ(f->Sprite1->Picture().Bitmap().Handle()->Format(), win::PixelFormat::Pal8);
  EXPECT_EQ(f->Sprite2Mask->Picture().Bitmap().Handle()->Format(), win::PixelFormat::Mono1);
  EXPECT_EQ(f->AnimationTimer->Interval(), 70u);  // the design interval
}

TEST(LogoActivation, DesktopModeOn800x600) {
  LogoSaver s(800, 600, "", true);
  win::Bitmap& desktop = s.env.Backend().DesktopPixels();
  // The pattern must be there before Show, because the pixels outside the sprites are compared
  // with it after each tick.
  testenv::FillPattern(desktop);
  s.Show();
  auto* f = s.form;
  EXPECT_EQ(f->ScreenWidth, 800);
  EXPECT_EQ(f->ScreenHeight, 600);
  EXPECT_EQ(f->RightLimit, 850);
  EXPECT_EQ(f->BottomLimit, 650);
  EXPECT_EQ(f->DrawRect2.Left, 800);
  EXPECT_EQ(f->DrawRect3.Left, 800);
  // The form's own window lies beyond the right edge of the 800-pixel screen, so it does not cover
  // the drawing.
  EXPECT_EQ(f->Left(), 1800);
  EXPECT_EQ(s.env.Backend().LastWindow()->Left(), 1800);
  EXPECT_EQ(f->DrawCanvas, f->DesktopCanvas());
  EXPECT_EQ(win::DesktopDCsHeld(), 1);
  for (int t = 0; t < 25; ++t) {
    // These are the places the coming tick draws, so they must be read before it runs.
    const auto places = s.NextPlaces();
    s.env.Backend().Tick(1);
    std::string first;
    ASSERT_EQ(testenv::CountWrongPixels(desktop, places, testenv::Pattern, &first), 0)
        << "tick " << t + 1 << " at " << first;
    EXPECT_EQ(win::DesktopDCsHeld(), 1);
  }
  f->NativeKeyUp(27, 0);
  EXPECT_TRUE(s.env.App().Terminated());
  // Ending the program must release the one desktop canvas held since activation and wipe the last
  // sprites, so the pattern is whole again.
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_EQ(s.env.Backend().DesktopReleases(), 1);
  std::string first;
  EXPECT_EQ(testenv::CountWrongPixels(desktop, {}, testenv::Pattern, &first), 0) << first;
}

}  // namespace

namespace {

TEST(LogoActivation, OverflowEndsTheActivationAtItsStep) {
  // 32740 still fits in 16 bits, but adding 50 gives 32790, past the maximum of 32767. The width
  // itself is thus stored and the right limit is the first value to fail.
  LogoSaver s(32740, 8);
  s.Show();
  const auto& boxes = s.env.Backend().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Integer overflow.");
  EXPECT_EQ(s.form->ScreenWidth, 32740);
  EXPECT_EQ(s.form->StepX2, 30);      // set before
  EXPECT_EQ(s.form->RightLimit, 0);   // 32740 + 50 overflowed
  // The speed step comes after the failure and is not reached, so the design interval stays.
  EXPECT_EQ(s.form->AnimationTimer->Interval(), 70u);
  s.env.Backend().Tick(3);  // no crash; each failing tick shows its box
  EXPECT_FALSE(s.env.App().Terminated());
}

}  // namespace
