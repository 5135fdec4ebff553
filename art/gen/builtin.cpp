#include "builtin.h"

#include "lettering.h"
#include "platform/win/gdi.h"

namespace artgen {

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kSilver = 7;
constexpr std::uint8_t kRed = 9;

// Outer edges of the frame and the radius of its corners.
constexpr int kLeft = 10, kRight = 217, kTop = 13, kBottom = 85;
constexpr int kRadius = 8;

struct Line {
  const char* text;
  int top;  // cap line; descenders reach top + kLetterHeight - 1
};
// The second line starts 24 rows below the first. With 19-row letters the first ends at row 48,
// which leaves rows 49 to 53 clear.
constexpr Line kLines[] = {{"No Bitmaps in the", 30}, {"current directory !", 54}};

void draw_frame(Indexed& img) {
  for (int x = kLeft + kRadius; x <= kRight - kRadius; ++x) {
    img.at(x, kTop) = kRed;
    img.at(x, kBottom) = kRed;
  }
  for (int y = kTop + kRadius; y <= kBottom - kRadius; ++y) {
    img.at(kLeft, y) = kRed;
    img.at(kRight, y) = kRed;
  }
  // Midpoint circle, one octant mirrored into the four corners.
  const int cl = kLeft + kRadius, cr = kRight - kRadius, ct = kTop + kRadius, cb = kBottom - kRadius;
  // With radius 8 the steps give (8,0), (8,1), (8,2), (7,3), (7,4) and (6,5). The first point and
  // its mirror land on the ends of the straight edges, so the outline closes.
  int x = kRadius, y = 0, err = 1 - kRadius;
  while (x >= y) {
    for (auto [dx, dy] : {std::pair{x, y}, std::pair{y, x}}) {
      img.at(cl - dx, ct - dy) = kRed;
      img.at(cr + dx, ct - dy) = kRed;
      img.at(cl - dx, cb + dy) = kRed;
      img.at(cr + dx, cb + dy) = kRed;
    }
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

}  // namespace

Palette standard16() {
  // The platform's default colours of a 4-bit bitmap.
  const win::Bitmap vga(1, 1, win::PixelFormat::Pal4);
  Palette p;
  for (int i = 0; i < 16; ++i) p.push_back({vga.Palette()[i].red, vga.Palette()[i].green, vga.Palette()[i].blue});
  return p;
}

Indexed make_builtin() {
  Indexed img(kBuiltinWidth, kBuiltinHeight, kBlack);
  draw_frame(img);
  for (const Line& line : kLines) {
    // An odd spare pixel goes to the right, because the division rounds down.
    const int left = (kBuiltinWidth - text_width(line.text)) / 2;
    for (auto [x, y] : text_pixels(line.text, left, line.top)) img.at(x, y) = kSilver;
  }
  return img;
}

}  // namespace artgen
