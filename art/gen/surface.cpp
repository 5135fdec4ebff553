/*
 * Rasterises shapes on a grid of 4 x 4 samples per pixel and averages them into pixels with
 * coverage. fill writes colours through scan in call order and ignores depth, while a depth-tested
 * renderer uses depth_test and then set_sample. resolve reads the shared colour and covered arrays
 * without changing them, and darken_edges works on its result.
 */
#include "surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artgen {

// m_covered and m_depth take their size from m_colour, so m_colour must stay declared before them.
// Depth starts at minus infinity so that the first finite z passes.
Surface::Surface(int width, int height)
    : m_width(width),
      m_height(height),
      m_colour(std::size_t(width) * height * kSamples * kSamples),
      m_covered(m_colour.size(), 0),
      m_depth(m_colour.size(), -std::numeric_limits<float>::infinity()) {}

// For each row of sample centres, collects where the contour edges cross it, sorts the crossings
// and writes between pairs of them. The last point of a contour is joined to its first.
template <class Write>
void Surface::scan(const std::vector<std::vector<Vec2>>& contours, Write write) {
  const int sw = samples_wide(), sh = samples_high();
  std::vector<float> xs;
  for (int sy = 0; sy < sh; ++sy) {
    const float y = (sy + 0.5f) / kSamples;
    xs.clear();
    for (const auto& c : contours) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        Vec2 a = c[i], b = c[(i + 1) % c.size()];
        // Counts an edge only when its ends lie on different sides, with y itself on the <= side.
        // A vertex on the row is thus not counted twice where an outline passes through, and level
        // edges never reach the division.
        if ((a.y <= y) == (b.y <= y)) continue;
        xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Sample centres strictly inside the span.
      int first = std::max(0, int(std::ceil(xs[i] * kSamples - 0.5f)));
      // The right end is exclusive: a span from x 1 to 2 gives ceil(3.5) = 4 and ceil(7.5) - 1 =
      // 7, the four samples of pixel 1. Shapes that share an edge therefore share no sample.
      int last = std::min(sw - 1, int(std::ceil(xs[i + 1] * kSamples - 0.5f)) - 1);
      for (int sx = first; sx <= last; ++sx) write(sx, sy, Vec2{(sx + 0.5f) / kSamples, y});
    }
  }
}

void Surface::fill(const std::vector<std::vector<Vec2>>& contours, const Paint& paint) {
  scan(contours, [&](int sx, int sy, Vec2 p) {
    const std::size_t i = std::size_t(sy) * samples_wide() + sx;
    m_colour[i] = paint(p);
    m_covered[i] = 1;
  });
}

// Records the depth but neither colour nor coverage, so a pass must be followed by set_sample.
// Equal depth fails, which keeps the earlier sample. The indices are not checked and must lie
// inside the grid.
bool Surface::depth_test(int sx, int sy, float z) {
  const std::size_t i = std::size_t(sy) * samples_wide() + sx;
  if (z <= m_depth[i]) return false;
  m_depth[i] = z;
  return true;
}

void Surface::set_sample(int sx, int sy, Rgb c) {
  const std::size_t i = std::size_t(sy) * samples_wide() + sx;
  m_colour[i] = c;
  m_covered[i] = 1;
}

CoverageImage Surface::resolve() const {
  CoverageImage out;
  out.width = m_width;
  out.height = m_height;
  out.colour.resize(std::size_t(m_width) * m_height);
  out.coverage.resize(out.colour.size());
  const int sw = samples_wide();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      Rgb sum;
      int n = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const std::size_t k = std::size_t(y * kSamples + j) * sw + (x * kSamples + i);
          if (!m_covered[k]) continue;
          sum = sum + m_colour[k];
          ++n;
        }
      // Colour of the covered part only, so edges get no dark fringe.
      out.colour_at(x, y) = n ? sum * (1.0f / n) : Rgb{};
      // With 6 of 16 samples covered this is 0.375.
      out.coverage_at(x, y) = float(n) / (kSamples * kSamples);
    }
  return out;
}

std::vector<Vec2> ellipse(Vec2 centre, float rx, float ry, int points) {
  std::vector<Vec2> out;
  for (int i = 0; i < points; ++i) {
    const float t = 2 * kPi * i / points;
    out.push_back({centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)});
  }
  return out;
}

// Corner c sweeps 90 degrees from -90 + 90 * c, starting at the top right and going clockwise on
// screen; joining the arcs makes the sides. The radius should not exceed half the shorter side.
std::vector<Vec2> rounded_rect(float left, float top, float right, float bottom, float radius) {
  std::vector<Vec2> out;
  const Vec2 centres[4] = {{right - radius, top + radius},
                           {right - radius, bottom - radius},
                           {left + radius, bottom - radius},
                           {left + radius, top + radius}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 12; ++i) {
      const float t = kPi * (-0.5f + 0.5f * c + 0.5f * i / 12);
      out.push_back({centres[c].x + radius * std::cos(t), centres[c].y + radius * std::sin(t)});
    }
  return out;
}

}  // namespace artgen

namespace artgen {

void darken_edges(CoverageImage& image, float amount, float opaque) {
  const CoverageImage before = image;
  // Outside the image counts as clear, so a shape touching the border is darkened there too.
  // Diagonal neighbours are not looked at.
  auto clear = [&](int x, int y) {
    return x < 0 || y < 0 || x >= before.width || y >= before.height || before.coverage_at(x, y) < opaque;
  };
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!clear(x, y) && (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)))
        image.colour_at(x, y) = image.colour_at(x, y) * (1 - amount);
}

}  // namespace artgen
