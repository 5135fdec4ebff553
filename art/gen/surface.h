#pragma once
// A supersampled colour surface with coverage and depth, resolved into
// whole pixels with a coverage per pixel.
#include <functional>
#include <vector>

#include "vec.h"

namespace artgen {

struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
// From 0-255 components.
inline Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Colour as a function of the position in pixels.
using Paint = std::function<Rgb(Vec2)>;

inline Paint solid(Rgb c) {
  return [c](Vec2) { return c; };
}

// A resolved picture: colour and coverage (0 to 1) per pixel, rows from the top.
struct CoverageImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> colour;
  std::vector<float> coverage;

  Rgb& colour_at(int x, int y) { return colour[std::size_t(y) * width + x]; }
  float& coverage_at(int x, int y) { return coverage[std::size_t(y) * width + x]; }
  const Rgb& colour_at(int x, int y) const { return colour[std::size_t(y) * width + x]; }
  float coverage_at(int x, int y) const { return coverage[std::size_t(y) * width + x]; }
};

class Surface {
 public:
  static constexpr int kSamples = 4;  // per pixel along each axis

  Surface(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }

  // Fills the area inside the contours (even-odd rule), in pixel units.
  void fill(const std::vector<std::vector<Vec2>>& contours, const Paint& paint);
  void fill(const std::vector<Vec2>& polygon, const Paint& paint) {
    fill(std::vector<std::vector<Vec2>>{polygon}, paint);
  }

  // Sample grid access for the depth-tested renderer.
  int samples_wide() const { return m_width * kSamples; }
  int samples_high() const { return m_height * kSamples; }
  // Writes the sample when z is nearer (larger) than what it holds.
  bool depth_test(int sx, int sy, float z);
  void set_sample(int sx, int sy, Rgb c);

  CoverageImage resolve() const;

 private:
  template <class Write>
  void scan(const std::vector<std::vector<Vec2>>& contours, Write write);

  int m_width;
  int m_height;
  std::vector<Rgb> m_colour;
  std::vector<unsigned char> m_covered;
  std::vector<float> m_depth;
};

// Contours for common shapes, in pixel units.
std::vector<Vec2> ellipse(Vec2 centre, float rx, float ry, int points = 96);
std::vector<Vec2> rounded_rect(float left, float top, float right, float bottom, float radius);

}  // namespace artgen

namespace artgen {

// Darkens the opaque pixels on the outline by the given fraction, which
// keeps the shape readable over any background.
void darken_edges(CoverageImage& image, float amount, float opaque = 0.5f);

}  // namespace artgen
