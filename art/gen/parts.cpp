/*
 * Turns simple descriptions of aircraft parts into rings of points and hands them to Model::loft,
 * which adds the skin and end caps. Every builder keeps one point count for all its rings and
 * lists them in order along the part, as loft requires. Rings are kept from shrinking to a point
 * where that could happen, because loft takes its normals from the differences between
 * neighbouring points. noise stands apart from the builders and supplies repeatable patterns for
 * materials.
 */
#include "parts.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Signed power keeping the sign: the superellipse's section.
float spow(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }

// Perpendicular unit vectors to axis.
void basis(Vec3 axis, Vec3& u, Vec3& v) {
  const Vec3 a = normalise(axis);
  // An axis close to y would give a cross product near zero, so x takes over as helper there.
  const Vec3 helper = std::fabs(a.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  u = normalise(cross(a, helper));
  v = cross(a, u);
}

// Half thickness of a symmetric airfoil at chord fraction u, per unit thickness.
float airfoil_half(float u) {
  // The terms add up to 0 at both u = 0 and u = 1, which closes both edges. The peak is about 0.5
  // near u = 0.3, so the full section is as thick as thickness times chord.
  return 5.0f * (0.2969f * std::sqrt(u) - 0.126f * u - 0.3516f * u * u + 0.2843f * u * u * u -
                 0.1036f * u * u * u * u);
}

}  // namespace

void body(Model& model, const std::vector<Station>& stations, int material, float power, int points) {
  std::vector<std::vector<Vec3>> rings;
  for (const Station& s : stations) {
    std::vector<Vec3> ring;
    for (int j = 0; j < points; ++j) {
      const float t = 2 * kPi * j / points;
      // h and w are half sizes. A power of 2 gives an ellipse and larger ones a squarer section:
      // at 45 degrees 2.2 gives 0.73 where the ellipse has 0.71.
      ring.push_back({s.x, s.y + s.h * spow(std::sin(t), 2 / power), s.w * spow(std::cos(t), 2 / power)});
    }
    rings.push_back(ring);
  }
  model.loft(rings, material);
}

void blob(Model& model, Vec3 c, Vec3 r, int material, int rings_count, int points) {
  std::vector<std::vector<Vec3>> rings;
  for (int i = 0; i <= rings_count; ++i) {
    const float a = kPi * (float(i) / rings_count);
    // The floor of 0.02 leaves tiny rings at the poles, since coinciding points would give no
    // direction for a normal.
    const float x = -std::cos(a), s = std::max(std::sin(a), 0.02f);
    std::vector<Vec3> ring;
    for (int j = 0; j < points; ++j) {
      const float t = 2 * kPi * j / points;
      ring.push_back({c.x + r.x * x, c.y + r.y * s * std::sin(t), c.z + r.z * s * std::cos(t)});
    }
    rings.push_back(ring);
  }
  model.loft(rings, material);
}

void tube(Model& model, Vec3 a, Vec3 b, float radius, int material, int points) {
  Vec3 u, v;
  basis(b - a, u, v);
  std::vector<std::vector<Vec3>> rings;
  for (Vec3 end : {a, b}) {
    std::vector<Vec3> ring;
    for (int j = 0; j < points; ++j) {
      const float t = 2 * kPi * j / points;
      ring.push_back(end + u * (radius * std::cos(t)) + v * (radius * std::sin(t)));
    }
    rings.push_back(ring);
  }
  model.loft(rings, material);
}

void wheel(Model& model, Vec3 c, float radius, float width, int material) {
  // The tyre's rounded profile across its width.
  const float zs[] = {-0.5f, -0.42f, -0.25f, 0.0f, 0.25f, 0.42f, 0.5f};
  // The outermost rings have 0.62 of the radius, and the caps close them as flat side walls.
  const float rs[] = {0.62f, 0.88f, 0.98f, 1.0f, 0.98f, 0.88f, 0.62f};
  std::vector<std::vector<Vec3>> rings;
  for (int i = 0; i < 7; ++i) {
    std::vector<Vec3> ring;
    for (int j = 0; j < 24; ++j) {
      const float t = 2 * kPi * j / 24;
      ring.push_back({c.x + radius * rs[i] * std::cos(t), c.y + radius * rs[i] * std::sin(t), c.z + width * zs[i]});
    }
    rings.push_back(ring);
  }
  model.loft(rings, material);
}

void panel(Model& model, const Panel& p, int material, int sections, int points) {
  std::vector<std::vector<Vec3>> rings;
  // With both sides, one skin runs from tip to tip through the root, so there is no seam or cap in
  // the middle.
  const int first = p.both_sides ? -sections : 0;
  for (int i = first; i <= sections; ++i) {
    // Denser towards the tips, where the outline curves.
    const float s = std::sin(0.5f * kPi * float(i) / sections);
    const float t = std::fabs(s);
    const float chord = std::max(p.chord(t), 0.01f);
    const float le = p.le(t);
    std::vector<Vec3> ring;
    for (int j = 0; j < points; ++j) {
      // Around the section: trailing edge, over the top to the leading edge, back underneath.
      const float a = 2 * kPi * j / points;
      const float u = 0.5f * (1 + std::cos(a));
      const float side = std::sin(a) >= 0 ? 1.0f : -1.0f;
      const float half = airfoil_half(u) * p.thickness * chord * side;
      // The chord runs back along x whatever span_dir is, and le is the x of the front edge
      // relative to root.
      ring.push_back(p.root + p.span_dir * (s * p.span) + Vec3{le - u * chord, 0, 0} +
                     p.thick_dir * (p.offset(t) + half));
    }
    rings.push_back(ring);
  }
  model.loft(rings, material);
}

float noise(float x, float y, int seed) {
  auto hash = [seed](int i, int j) {
    // Unsigned arithmetic wraps on overflow, so negative cells work too, and a given seed always
    // yields the same pattern.
    unsigned h = unsigned(i) * 374761393u + unsigned(j) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
  };
  const int i = int(std::floor(x)), j = int(std::floor(y));
  float fx = x - i, fy = y - j;
  // This easing has zero slope at the cell borders, which hides the grid: 0.25 becomes 0.156. The
  // result stays between the four corner values, hence within 0 to 1.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = hash(i, j), b = hash(i + 1, j), c = hash(i, j + 1), d = hash(i + 1, j + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

}  // namespace artgen
