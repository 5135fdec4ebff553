#pragma once
// The rectangle of the forms' fields: four 16-bit signed coordinates,
// right and bottom exclusive.
#include <cstdint>

namespace win {

struct TRect {
  std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
  return TRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
               static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// Wide rectangle for clipping arithmetic inside the raster core.
struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

inline IntRect Intersect(const IntRect& a, const IntRect& b) {
  IntRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.Empty()) return IntRect{};
  return r;
}

}  // namespace win
