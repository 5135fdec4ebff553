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
  long long Area() const { return Empty() ? 0 : (long long)Width() * Height(); }
  // An empty rectangle lies inside every rectangle.
  bool Contains(const IntRect& r) const {
    return r.Empty() || (r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom);
  }
  IntRect Offset(int dx, int dy) const { return IntRect{left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

inline IntRect Intersect(const IntRect& a, const IntRect& b) {
  IntRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.Empty()) return IntRect{};
  return r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline IntRect Bounds(const IntRect& a, const IntRect& b) {
  if (a.Empty()) return b.Empty() ? IntRect{} : b;
  if (b.Empty()) return a;
  return IntRect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                 a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// A few rectangles that together cover an area of a bitmap: what was drawn
// or changed since someone last looked. Overlapping rectangles merge into
// their bounds where that costs no more pixels than keeping both; past
// the capacity, the closest pair merges. Never allocates.
class RectList {
 public:
  static constexpr int kCapacity = 16;
  void Add(IntRect r);
  void Clear() { m_count = 0; }
  bool Empty() const { return m_count == 0; }
  int Size() const { return m_count; }
  const IntRect* begin() const { return m_rects; }
  const IntRect* end() const { return m_rects + m_count; }
  const IntRect& operator[](int i) const { return m_rects[i]; }
  // Drops the rectangles that lie inside r.
  void RemoveInside(const IntRect& r);

 private:
  void RemoveAt(int i) { m_rects[i] = m_rects[--m_count]; }
  IntRect m_rects[kCapacity];
  int m_count = 0;
};

inline void RectList::Add(IntRect r) {
  if (r.Empty()) return;
  for (;;) {
    bool merged = false;
    for (int i = 0; i < m_count; ++i) {
      const IntRect& e = m_rects[i];
      if (e.Contains(r)) return;
      const IntRect b = Bounds(e, r);
      if (r.Contains(e) || b.Area() <= e.Area() + r.Area()) {
        r = b;
        RemoveAt(i);
        merged = true;
        break;
      }
    }
    if (merged) continue;
    if (m_count < kCapacity) break;
    // Full: merge with the rectangle whose bounds grow least.
    int best = 0;
    long long growth = -1;
    for (int i = 0; i < m_count; ++i) {
      const long long g = Bounds(m_rects[i], r).Area() - m_rects[i].Area();
      if (growth < 0 || g < growth) {
        growth = g;
        best = i;
      }
    }
    r = Bounds(m_rects[best], r);
    RemoveAt(best);
  }
  m_rects[m_count++] = r;
}

inline void RectList::RemoveInside(const IntRect& r) {
  for (int i = 0; i < m_count;)
    if (r.Contains(m_rects[i])) RemoveAt(i);
    else ++i;
}

}  // namespace win
