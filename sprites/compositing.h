#pragma once
// The masked sprite compositing of the two sprite programs: each tick
// composes the sprites' next frame in an off-screen composition image and
// touches the drawing canvas only at the sprites' old and new places.
#include <span>

#include "platform/vcl/graphics.h"
#include "platform/vcl/image.h"
#include "platform/win/rect.h"

namespace sprites {

// One sprite of the list: its images and the form's fields it works on.
// Several entries may share a picture and mask; each has its own save-under
// pair and rectangles.
struct SpriteEntry {
  vcl::TImage* picture = nullptr;
  vcl::TImage* mask = nullptr;   // 1 bit: white transparent, black opaque
  vcl::TImage* copy = nullptr;   // background saved under it this tick
  vcl::TImage* old = nullptr;    // background saved the tick before
  win::TRect* draw = nullptr;    // DrawRect: where it is drawn this tick
  win::TRect* last = nullptr;    // LastRect: where it was drawn last
  win::TRect* pic = nullptr;     // PicRect: (0, 0, width, height)
  const bool* takes_part = nullptr;  // none: it always takes part

  // Where the last phase drew it, for erasing it when the program ends.
  bool shown = false;
  win::TRect shown_at{};

  bool TakesPart() const { return !takes_part || *takes_part; }
};

// One drawing phase: capture, restore (reverse), keep (reverse), draw
// through the masks, erase the old places (reverse), show the new ones.
// temp lies over the drawing area pixel for pixel. Makes no allocation
// once every image has its bitmap.
void Compose(vcl::TCanvas& draw_canvas, vcl::TImage& temp, std::span<SpriteEntry> sprites);

// Puts back the backgrounds saved under the sprites that the last phase
// drew, in reverse order, so that no sprite stays on the drawing canvas.
void EraseShown(vcl::TCanvas& draw_canvas, std::span<SpriteEntry> sprites);

}  // namespace sprites
