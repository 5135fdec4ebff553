/*
 * Flood-fills the pixels that differ between two screen captures into bounding boxes, and checks a
 * box against limits built from a program's largest sprite.
 */
#include "desktop_patches.h"

#include <algorithm>

namespace e2e {

const SpriteProgram& QuintareSprites() {
  static const SpriteProgram s{Quintare(), 200, 108, 5};
  return s;
}

const SpriteProgram& MordavelSprites() {
  static const SpriteProgram s{Mordavel(), 269, 104, 3};
  return s;
}

std::vector<Patch> Patches(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& ref, int w,
                           int h) {
  std::vector<Patch> out;
  std::vector<char> seen(now.size(), 0);
  std::vector<int> stack;
  for (int i = 0; i < w * h; ++i) {
    if (seen[std::size_t(i)] || now[std::size_t(i)] == ref[std::size_t(i)]) continue;
    // Right and bottom are exclusive: with w = 640, a lone pixel at index 645 gives (5,1)-(6,2).
    Patch p{i % w, i / w, i % w + 1, i / w + 1, 0};
    stack.push_back(i);
    seen[std::size_t(i)] = 1;
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      const int x = k % w, y = k / w;
      ++p.pixels;
      p.left = std::min(p.left, x);
      p.top = std::min(p.top, y);
      p.right = std::max(p.right, x + 1);
      p.bottom = std::max(p.bottom, y + 1);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Without this check a neighbour past the right edge would become the first pixel of the
          // next row.
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int n = ny * w + nx;
          if (seen[std::size_t(n)] || now[std::size_t(n)] == ref[std::size_t(n)]) continue;
          // Marked when pushed, not when popped, so no pixel is stacked or counted twice.
          seen[std::size_t(n)] = 1;
          stack.push_back(n);
        }
    }
    out.push_back(p);
  }
  return out;
}

bool SpriteSized(const Patch& p, const SpriteProgram& s) {
  // For Quintare's 200 x 108 this allows up to 460 x 236.
  return p.right - p.left <= 2 * s.max_w + 60 && p.bottom - p.top <= 2 * s.max_h + 20;
}

}  // namespace e2e
