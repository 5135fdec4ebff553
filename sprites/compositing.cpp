#include "sprites/compositing.h"

#include "platform/win/gdi.h"

namespace sprites {

void Compose(vcl::TCanvas& draw_canvas, vcl::TImage& temp, std::span<SpriteEntry> sprites) {
  auto forward = [&](auto&& step) {
    for (SpriteEntry& s : sprites)
      if (s.TakesPart()) step(s);
  };
  auto reverse = [&](auto&& step) {
    for (auto s = sprites.rbegin(); s != sprites.rend(); ++s)
      if (s->TakesPart()) step(*s);
  };
  vcl::TCanvas& t = temp.Canvas();

  draw_canvas.CopyMode = win::SRCCOPY;
  // Capture what the screen shows at the new places.
  forward([&](SpriteEntry& s) { t.CopyRect(*s.draw, draw_canvas, *s.draw); });
  // Restore the last backgrounds, undoing the last draws in the opposite
  // order of their making, so temp holds pure background everywhere used.
  reverse([&](SpriteEntry& s) { t.CopyRect(*s.last, s.copy->Canvas(), *s.pic); });
  reverse([&](SpriteEntry& s) { s.old->Canvas().CopyRect(*s.pic, s.copy->Canvas(), *s.pic); });
  // Save the background under each new place, then cut the mask's hole and
  // fill it with the picture; later sprites come over earlier ones.
  forward([&](SpriteEntry& s) {
    s.copy->Canvas().CopyRect(*s.pic, t, *s.draw);
    t.CopyMode = win::SRCAND;
    t.CopyRect(*s.draw, s.mask->Canvas(), *s.pic);
    t.CopyMode = win::SRCINVERT;
    t.CopyRect(*s.draw, s.picture->Canvas(), *s.pic);
    t.CopyMode = win::SRCCOPY;
  });
  // Where old places overlap, the earliest sprite's background goes last:
  // it holds no sprite there.
  reverse([&](SpriteEntry& s) { draw_canvas.CopyRect(*s.last, s.old->Canvas(), *s.pic); });
  forward([&](SpriteEntry& s) { draw_canvas.CopyRect(*s.draw, t, *s.draw); });

  for (SpriteEntry& s : sprites) {
    s.shown = s.TakesPart();
    if (s.shown) s.shown_at = *s.draw;
  }
}

void EraseShown(vcl::TCanvas& draw_canvas, std::span<SpriteEntry> sprites) {
  draw_canvas.CopyMode = win::SRCCOPY;
  for (auto s = sprites.rbegin(); s != sprites.rend(); ++s) {
    if (!s->shown) continue;
    draw_canvas.CopyRect(s->shown_at, s->copy->Canvas(), *s->pic);
    s->shown = false;
  }
}

}  // namespace sprites
