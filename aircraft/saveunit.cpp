#include "aircraft/saveunit.h"

#include <array>
#include <cstddef>

#include "aircraft/program.h"
#include "sprites/sprite_form.h"
#include "art/art.h"
#include "frame/program.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"
#include "platform/win/winapi.h"

namespace quintare {

TSaveForm* SaveForm = nullptr;

using vcl::Ident;
using win::Add16;
using win::LongInt;
using win::RangeInt;
using win::RangeWord;
using win::Word;
using sprites::HeightOf;
using sprites::ImageDesc;
using sprites::WidthOf;

namespace {

constexpr unsigned kDesignInterval = 100;

// Where a crossing ends: at or beyond the right limit, only beyond it, or
// beyond the left limit (the flights that go right to left).
enum class Out { AtRight, PastRight, PastLeft };

// One aircraft's flight. Each tick an active one steps across and up or
// down; once out it comes back in on its starting side at a random height
// and waits; a waiting one starts again when Random(chance) == hit.
struct Flight {
  Out out;
  Integer step;         // across, per tick
  bool wobbles;         // first down by up to 9, then up by up to 9, then by dy
  Integer dy;           // the vertical step, down positive (after any wobble)
  Word restart_below;   // a restart's height is at least this far down
  Word chance, hit;
};

constexpr std::array<Flight, 5> kFlights{{
    {Out::AtRight, 30, true, 0, 0, 75, 3},         // left to right, wobbling
    {Out::PastLeft, -60, false, -10, 200, 35, 7},  // right to left, climbing
    {Out::PastRight, 60, false, 10, 0, 30, 9},     // left to right, descending
    {Out::PastLeft, -60, false, 5, 0, 60, 11},     // right to left, descending slowly
    {Out::AtRight, 30, true, -5, 0, 40, 3},        // left to right, wobbling, drifting up
}};

}  // namespace

// Images listed without picture data are work surfaces: the Copy and Old pairs and temp. The size
// given for temp is only a placeholder, since FormActivate stretches it to the whole drawing area.
vcl::FormDesc TSaveForm::Description() {
  vcl::FormDesc d = CommonDescription(kDesignInterval);
  // Sprites 1 and 2 keep control sizes that differ from their bitmaps; the
  // rectangles follow the controls.
  d.components.insert(
      d.components.end(),
      {
          ImageDesc("Sprite1", 150, 70, false, art_sprite1_bmp, art_sprite1_bmp_size),
          ImageDesc("Sprite2", 200, 72, false, art_sprite2_bmp, art_sprite2_bmp_size),
          ImageDesc("Sprite1Mask", 147, 72, false, art_sprite1mask_bmp, art_sprite1mask_bmp_size),
          ImageDesc("Sprite2Mask", 200, 72, false, art_sprite2mask_bmp, art_sprite2mask_bmp_size),
          ImageDesc("Sprite1Copy", 147, 72, false),
          ImageDesc("Sprite2Copy", 200, 72, false),
          ImageDesc("temp", 97, 49, false),
          ImageDesc("Sprite1Old", 147, 72, false),
          ImageDesc("Sprite2old", 200, 72, false),
          ImageDesc("Sprite3", 179, 108, false, art_sprite3_bmp, art_sprite3_bmp_size),
          ImageDesc("Sprite3Mask", 179, 108, false, art_sprite3mask_bmp, art_sprite3mask_bmp_size),
          ImageDesc("Sprite3Copy", 179, 108, false),
          ImageDesc("Sprite3Old", 179, 108, false),
          ImageDesc("Sprite4", 157, 106, false, art_sprite4_bmp, art_sprite4_bmp_size),
          ImageDesc("Sprite4Mask", 157, 106, false, art_sprite4mask_bmp, art_sprite4mask_bmp_size),
          ImageDesc("Sprite4Copy", 157, 106, false),
          ImageDesc("Sprite4Old", 157, 106, false),
          ImageDesc("Sprite5", 150, 79, false, art_sprite5_bmp, art_sprite5_bmp_size),
          ImageDesc("Sprite5Mask", 150, 79, false, art_sprite5mask_bmp, art_sprite5mask_bmp_size),
          ImageDesc("Sprite5Copy", 150, 79, false),
          ImageDesc("Sprite5Old", 150, 79, false),
      });
  return d;
}

TSaveForm::TSaveForm(vcl::TComponent* owner) : sprites::TSpriteSaverForm(owner) {
  Field("Sprite1", Sprite1);
  Field("Sprite2", Sprite2);
  Field("Sprite1Mask", Sprite1Mask);
  Field("Sprite2Mask", Sprite2Mask);
  Field("Sprite1Copy", Sprite1Copy);
  Field("Sprite2Copy", Sprite2Copy);
  Field("temp", temp);
  Field("Sprite1Old", Sprite1Old);
  Field("Sprite2old", Sprite2old);
  Field("Sprite3", Sprite3);
  Field("Sprite3Mask", Sprite3Mask);
  Field("Sprite3Copy", Sprite3Copy);
  Field("Sprite3Old", Sprite3Old);
  Field("Sprite4", Sprite4);
  Field("Sprite4Mask", Sprite4Mask);
  Field("Sprite4Copy", Sprite4Copy);
  Field("Sprite4Old", Sprite4Old);
  Field("Sprite5", Sprite5);
  Field("Sprite5Mask", Sprite5Mask);
  Field("Sprite5Copy", Sprite5Copy);
  Field("Sprite5Old", Sprite5Old);
  Publish("FormActivate", &TSaveForm::FormActivate);
  Load(Description());
  // Sprites 1 to 5, each taking part while active.
  m_sprites = {
      {Sprite1, Sprite1Mask, Sprite1Copy, Sprite1Old, &DrawRect1, &LastRect1, &PicRect1, &Active1},
      {Sprite2, Sprite2Mask, Sprite2Copy, Sprite2old, &DrawRect2, &LastRect2, &PicRect2, &Active2},
      {Sprite3, Sprite3Mask, Sprite3Copy, Sprite3Old, &DrawRect3, &LastRect3, &PicRect3, &Active3},
      {Sprite4, Sprite4Mask, Sprite4Copy, Sprite4Old, &DrawRect4, &LastRect4, &PicRect4, &Active4},
      {Sprite5, Sprite5Mask, Sprite5Copy, Sprite5Old, &DrawRect5, &LastRect5, &PicRect5, &Active5},
  };
}

void TSaveForm::FormActivate(TObject*) {
  FirstMove = true;
  Active1 = true;
  Active2 = true;
  Active3 = false;
  Active4 = false;
  Active5 = false;

  MakeDrawingSurface();

  RightLimit = Add16(ScreenWidth, 400);
  LeftLimit = -400;

  const Integer w1 = WidthOf(Sprite1), h1 = HeightOf(Sprite1);
  PicRect1 = {0, 0, w1, h1};
  DrawRect1 = {-300, 0, Add16(w1, -300), h1};
  LastRect1 = DrawRect1;
  const Integer w2 = WidthOf(Sprite2), h2 = HeightOf(Sprite2);
  PicRect2 = {0, 0, w2, h2};
  DrawRect2 = {ScreenWidth, ScreenHeight, Add16(ScreenWidth, w2), Add16(ScreenHeight, h2)};
  LastRect2 = DrawRect2;
  const Integer w3 = WidthOf(Sprite3), h3 = HeightOf(Sprite3);
  PicRect3 = {0, 0, w3, h3};
  DrawRect3 = {-350, 0, Add16(w3, -350), h3};
  LastRect3 = DrawRect3;
  const Integer w4 = WidthOf(Sprite4), h4 = HeightOf(Sprite4);
  PicRect4 = {0, 0, w4, h4};
  DrawRect4 = {ScreenWidth, 0, Add16(ScreenWidth, w4), h4};
  LastRect4 = DrawRect4;
  const Integer w5 = WidthOf(Sprite5), h5 = HeightOf(Sprite5);
  PicRect5 = {0, 0, w5, h5};
  DrawRect5 = {-300, 0, Add16(w5, -300), h5};
  LastRect5 = DrawRect5;

  SizeTemp();

  vcl::TIniFile ini(frame::kIniName);
  frame::SetAnimationInterval(ini, TheProgram().key_prefix, *AnimationTimer);
}

void TSaveForm::FormAnimate() {
  vcl::Randomize();
  DrawSprites();
  Move();
}

void TSaveForm::Move() {
  for (std::size_t i = 0; i < kFlights.size(); ++i) {
    const Flight& f = kFlights[i];
    sprites::SpriteEntry& s = m_sprites[i];
    bool& active = *m_active[i];
    TRect& r = *s.draw;
    const Integer w = WidthOf(s.picture), h = HeightOf(s.picture);
    const bool out = f.out == Out::AtRight     ? r.Left >= RightLimit
                     : f.out == Out::PastRight ? r.Left > RightLimit
                                               : r.Left < LeftLimit;
    if (out) {
      r.Left = f.out == Out::PastLeft ? RightLimit : LeftLimit;
      r.Top = RangeInt(win::AddWord(vcl::Random(RangeWord(ScreenHeight)), f.restart_below));
      r.Right = Add16(r.Left, w);
      r.Bottom = Add16(r.Top, h);
      active = false;
    }
    if (active) {
      *s.last = r;
      r.Left = Add16(r.Left, f.step);
      r.Right = Add16(r.Left, w);
      if (f.wobbles) {
        r.Top = RangeInt(LongInt(r.Top) + vcl::Random(10));
        r.Top = RangeInt(LongInt(r.Top) - vcl::Random(10) + f.dy);
      } else {
        r.Top = Add16(r.Top, f.dy);
      }
      r.Bottom = Add16(r.Top, h);
    } else if (vcl::Random(f.chance) == f.hit) {
      active = true;
    }
  }
}

}  // namespace quintare
