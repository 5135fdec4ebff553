/*
 * Moves three logo sprites over the screen, two of them sharing the small picture. The constructor
 * loads the images and ties each sprite to its rectangles, activation sets the start places and
 * limits, and each animation step draws and then moves. The move methods pass their results to the
 * drawing only through the rectangles, whose addresses the sprite table holds.
 */
#include "logo/saveunit.h"

#include "logo/program.h"
#include "sprites/sprite_form.h"
#include "art/art.h"
#include "frame/program.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"
#include "platform/win/winapi.h"

namespace mordavel {

TSaveForm* SaveForm = nullptr;

using win::Add16;
using win::RangeInt;
using win::RangeWord;
using win::Sub16;
using sprites::DrawFrom;
using sprites::HeightOf;
using sprites::ImageDesc;
using sprites::WidthOf;

namespace {

// Only the timer's design value; FormActivate hands the timer to SetAnimationInterval.
constexpr unsigned kDesignInterval = 70;

}  // namespace

vcl::FormDesc TSaveForm::Description() {
  vcl::FormDesc d = CommonDescription(kDesignInterval);
  // Entries without art bytes are given a size only. Each Copy and Old image has the size of the
  // logo it serves, so a change of a logo's size must be made in all of them.
  d.components.insert(d.components.end(),
                      {
                          ImageDesc("Sprite1", 150, 58, true, art_logo1_bmp, art_logo1_bmp_size),
                          ImageDesc("Sprite1Mask", 150, 58, true, art_logo1mask_bmp, art_logo1mask_bmp_size),
                          ImageDesc("Sprite2Mask", 269, 104, true, art_logo2mask_bmp, art_logo2mask_bmp_size),
                          ImageDesc("Sprite1Copy", 150, 58, true),
                          ImageDesc("Sprite2Copy", 269, 104, true),
                          ImageDesc("Sprite1Old", 150, 58, true),
                          ImageDesc("Sprite2old", 269, 104, true),
                          ImageDesc("Sprite3Copy", 150, 58, true),
                          ImageDesc("Sprite3Old", 150, 58, true),
                          ImageDesc("temp", 97, 49, true),
                          ImageDesc("Sprite2", 269, 104, true, art_logo2_bmp, art_logo2_bmp_size),
                      });
  return d;
}

TSaveForm::TSaveForm(vcl::TComponent* owner) : sprites::TSpriteSaverForm(owner) {
  Field("Sprite1", Sprite1);
  Field("Sprite1Mask", Sprite1Mask);
  Field("Sprite2Mask", Sprite2Mask);
  Field("Sprite1Copy", Sprite1Copy);
  Field("Sprite2Copy", Sprite2Copy);
  Field("Sprite1Old", Sprite1Old);
  Field("Sprite2old", Sprite2old);
  Field("Sprite3Copy", Sprite3Copy);
  Field("Sprite3Old", Sprite3Old);
  Field("temp", temp);
  Field("Sprite2", Sprite2);
  Publish("FormActivate", &TSaveForm::FormActivate);
  // Must precede the table below, which copies the image pointers as they stand. The rectangles go
  // in by address instead, so later moves are seen through it.
  Load(Description());
  // Instances 1, 2, 3; 1 and 3 share the small logo and its mask.
  m_sprites = {
      {Sprite1, Sprite1Mask, Sprite1Copy, Sprite1Old, &DrawRect1, &LastRect1, &PicRect1, nullptr},
      {Sprite2, Sprite2Mask, Sprite2Copy, Sprite2old, &DrawRect2, &LastRect2, &PicRect2, nullptr},
      {Sprite1, Sprite1Mask, Sprite3Copy, Sprite3Old, &DrawRect3, &LastRect3, &PicRect3, nullptr},
  };
}

void TSaveForm::FormActivate(TObject*) {
  FirstMove = true;
  Entered2 = false;
  // The steps are subtracted, so positive values send instance 2 left and up at first.
  StepX2 = 30;
  StepY2 = 10;

  MakeDrawingSurface();

  RightLimit = Add16(ScreenWidth, 50);
  LeftLimit = -50;
  TopLimit = -200;
  BottomLimit = Add16(ScreenHeight, 50);

  const Integer w1 = WidthOf(Sprite1), h1 = HeightOf(Sprite1);
  const Integer w2 = WidthOf(Sprite2), h2 = HeightOf(Sprite2);
  PicRect1 = {0, 0, w1, h1};
  // With a 150-pixel logo the right edge is 150 - 200 = -50, so the sprite starts wholly off the
  // left side. The other two start with their left edge exactly at the screen's right edge.
  DrawRect1 = {-200, 0, Sub16(w1, 200), h1};
  LastRect1 = DrawRect1;
  PicRect2 = {0, 0, w2, h2};
  DrawRect2 = {ScreenWidth, 100, Add16(ScreenWidth, w2), Add16(h2, 100)};
  LastRect2 = DrawRect2;
  PicRect3 = {0, 0, w1, h1};
  DrawRect3 = {ScreenWidth, 200, Add16(ScreenWidth, w1), Add16(h1, 200)};
  LastRect3 = DrawRect3;

  SizeTemp();

  vcl::TIniFile ini(frame::kIniName);
  frame::SetAnimationInterval(ini, TheProgram().key_prefix, *AnimationTimer);
}

void TSaveForm::FormAnimate() {
  // Drawing comes first, so the first step shows the start places. Each move then saves the
  // rectangle in LastRect before stepping it.
  DrawSprites();
  MoveInstance1();
  MoveInstance2();
  MoveInstance3();
}

// Runs right and down; re-enters from the left at a random height.
void TSaveForm::MoveInstance1() {
  TRect& r = DrawRect1;
  const Integer w = WidthOf(Sprite1), h = HeightOf(Sprite1);
  // Past either limit the sprite is already out of sight, so LastRect may take the re-entry place
  // instead of the last drawn one. On a 640-pixel screen RightLimit is 690; a 150-pixel logo
  // restarts at Left -200 and this same call steps it to -170.
  if (r.Left >= RightLimit || r.Top >= BottomLimit) {
    r.Left = Sub16(LeftLimit, w);
    r.Top = DrawFrom(ScreenHeight);
    r.Right = LeftLimit;
    r.Bottom = Add16(r.Top, h);
  }
  LastRect1 = DrawRect1;
  r.Left = Add16(r.Left, 30);
  r.Right = Add16(r.Left, w);
  r.Top = Add16(r.Top, 10);
  r.Bottom = Add16(r.Top, h);
}

// Rebounds from the edges; the right edge counts once it has come in.
void TSaveForm::MoveInstance2() {
  TRect& r = DrawRect2;
  const Integer w = WidthOf(Sprite2), h = HeightOf(Sprite2);
  // Entered2 is needed because the sprite starts beyond the right edge and would otherwise turn
  // round at once. At 640 pixels and width 269 it is set when Right falls below 371. After a left
  // rebound at -20 the new step of -30 brings Left to 10, clear of the edge.
  if (r.Left <= 0 || (r.Right >= ScreenWidth && Entered2)) {
    StepX2 = win::Neg16(StepX2);
    // On a screen under twice the sprite's width the test below cannot succeed while Left is
    // positive, so here the left edge sets the flag.
    if (r.Left <= 0 && ScreenWidth < kNarrowWidth) Entered2 = true;
  } else if (Sub16(ScreenWidth, w) > r.Right) {
    Entered2 = true;
  }
  if (r.Top <= 0 || r.Bottom >= ScreenHeight) StepY2 = win::Neg16(StepY2);
  LastRect2 = DrawRect2;
  r.Left = Sub16(r.Left, StepX2);
  r.Right = Add16(r.Left, w);
  r.Top = Sub16(r.Top, StepY2);
  r.Bottom = Add16(r.Top, h);
}

// Runs left and up, faster; re-enters from the right at a random height.
void TSaveForm::MoveInstance3() {
  TRect& r = DrawRect3;
  const Integer w = WidthOf(Sprite1), h = HeightOf(Sprite1);
  // Leaving by the left or the top ends a pass. Later passes start from RightLimit, 50 pixels
  // further out than the first; at 640 pixels the step below takes Left from 690 to 630, already
  // in view.
  if (r.Right <= LeftLimit || r.Bottom <= TopLimit) {
    r.Left = RightLimit;
    r.Right = Add16(RightLimit, w);
    r.Top = DrawFrom(ScreenHeight);
    r.Bottom = Add16(r.Top, h);
  }
  LastRect3 = DrawRect3;
  r.Left = Sub16(r.Left, 60);
  r.Right = Add16(r.Left, w);
  r.Top = Sub16(r.Top, 15);
  r.Bottom = Add16(r.Top, h);
}

}  // namespace mordavel
