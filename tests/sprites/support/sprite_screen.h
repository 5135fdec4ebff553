#pragma once
// Reading a sprite saver's screen: patterns, masks, and the frame that a
// drawing phase must leave.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/image.h"
#include "platform/win/gdi.h"

namespace testenv {

inline std::uint32_t& Pixel(win::Bitmap& b, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(b.Scanline(y))[x];
}

inline std::uint32_t Pattern(int x, int y) {
  return (std::uint32_t((x * 3) & 255) << 16) | (std::uint32_t((y * 5) & 255) << 8) |
         std::uint32_t(((x / 8) ^ (y / 8)) & 1 ? 0xC0 : 0x30);
}

inline void FillPattern(win::Bitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) Pixel(b, x, y) = Pattern(x, y);
}

// Whether a mask pixel is opaque (bit 0).
inline bool Opaque(const win::Bitmap& mask, int x, int y) {
  return ((mask.Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1u) == 0;
}

inline std::uint32_t PaletteColour(const win::Bitmap& pic, int x, int y) {
  const win::RGBQuad& q = pic.Palette()[pic.Scanline(y)[x]];
  return (std::uint32_t(q.red) << 16) | (std::uint32_t(q.green) << 8) | q.blue;
}

// The screen a phase must leave: the background with each drawn sprite
// shown through its mask at its place, later ones over earlier ones; a
// rectangle larger than its bitmap shows background beyond it.
struct DrawnSprite {
  win::TRect place;
  vcl::TImage* picture;
  vcl::TImage* mask;
};

template <class Background>
int CountWrongPixels(win::Bitmap& screen, const std::vector<DrawnSprite>& drawn, Background bg,
                     std::string* first = nullptr) {
  const int w = screen.Width(), h = screen.Height();
  std::vector<std::uint32_t> e(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) e[std::size_t(y) * w + x] = bg(x, y);
  for (const DrawnSprite& d : drawn) {
    win::Bitmap* pic = d.picture->Picture().Bitmap().Handle();
    win::Bitmap* mask = d.mask->Picture().Bitmap().Handle();
    const int pw = std::min({pic->Width(), mask->Width(), d.place.Right - d.place.Left});
    const int ph = std::min({pic->Height(), mask->Height(), d.place.Bottom - d.place.Top});
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        const int sx = d.place.Left + x, sy = d.place.Top + y;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h || !Opaque(*mask, x, y)) continue;
        e[std::size_t(sy) * w + sx] = PaletteColour(*pic, x, y);
      }
  }
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Pixel(screen, x, y) != e[std::size_t(y) * w + x]) {
        if (wrong == 0 && first)
          *first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(Pixel(screen, x, y)) +
                   " expected " + std::to_string(e[std::size_t(y) * w + x]);
        ++wrong;
      }
  return wrong;
}

}  // namespace testenv
