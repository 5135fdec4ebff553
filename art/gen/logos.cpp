/*
 * Paints two emblems by laying filled shapes over one another, so the order of the fills is the
 * order of depth. A rim or outline is made by filling a shape in one colour and then a slightly
 * smaller one on top. Paint functions give a colour for each position, which lets gradients run
 * across a whole shape or word. Both emblems finish with draw_word, which sets the same lettering
 * at a different size, and then resolve the surface into the returned image.
 */
#include "logos.h"

#include <algorithm>
#include <cmath>

#include "strokes.h"

namespace artgen {

namespace {

const Rgb kInk = rgb(34, 22, 8);  // outlines

// Metallic gold from top to bottom of a band, with a bright streak above the middle.
Paint gold(float top, float bottom) {
  return [top, bottom](Vec2 p) {
    // The clamp holds the end colours beyond the band. The two edges must differ, or this divides
    // by zero. For a band from 22 to 36, y = 26.9 gives t = 0.35, which falls in the bright
    // streak.
    const float t = std::clamp((p.y - top) / (bottom - top), 0.0f, 1.0f);
    const Rgb hi = rgb(255, 236, 150), mid = rgb(226, 172, 52), lo = rgb(150, 96, 20);
    Rgb c = t < 0.4f ? mix(hi, mid, t / 0.4f) : mix(mid, lo, (t - 0.4f) / 0.6f);
    if (t > 0.3f && t < 0.38f) c = mix(c, rgb(255, 250, 220), 0.6f);
    return c;
  };
}

Paint vertical(Rgb top_colour, Rgb bottom_colour, float top, float bottom) {
  return [=](Vec2 p) {
    return mix(top_colour, bottom_colour, std::clamp((p.y - top) / (bottom - top), 0.0f, 1.0f));
  };
}

// Capsules of one stroke overlap at the joints. That does not show, because the paint depends on
// position alone and gives the same colour each time.
void draw_strokes(Surface& s, const Lettering& l, float thickness, const Paint& paint) {
  for (const auto& line : l.strokes)
    for (const auto& capsule : stroke_outlines(line, thickness)) s.fill(capsule, paint);
}

// Lettering centred on (cx, cy): a dark outline and shadow, then the gold.
void draw_word(Surface& s, Vec2 centre, float height, float condense, float stroke) {
  Lettering l = letter_strokes("FERROWYN", height, condense);
  l = shifted(l, {centre.x - l.width / 2, centre.y - height / 2});
  const float outline = std::max(1.2f, stroke * 0.45f);
  // Each pass covers the whole word before the next begins, so one letter's outline can't cover
  // its neighbour's gold. A stroke of 2.7 gets an outline of 1.215 on each side, while strokes
  // thinner than about 2.67 fall back to 1.2.
  draw_strokes(s, shifted(l, {outline * 0.6f, outline * 0.6f}), stroke + 2 * outline, solid(kInk));
  draw_strokes(s, l, stroke + 2 * outline, solid(kInk));
  draw_strokes(s, l, stroke, gold(centre.y - height / 2, centre.y + height / 2));
}

// Outer and inner points alternate every 36 degrees. The first is at -90 degrees, which is
// straight up because y grows downwards.
std::vector<Vec2> star(Vec2 c, float outer, float inner) {
  std::vector<Vec2> out;
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 ? inner : outer;
    const float a = radians(-90.0f + 36.0f * i);
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

// A convex polygon moved inward by d on every side.
std::vector<Vec2> inset(const std::vector<Vec2>& poly, float d) {
  const std::size_t n = poly.size();
  float area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // Only the sign of the doubled area is used. It tells which way the polygon winds, so the
  // normals point inwards for either order of points.
  const float side = area > 0 ? 1.0f : -1.0f;
  struct Line {
    Vec2 p, d;
  };
  std::vector<Line> lines;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    Vec2 dir = b - a;
    // Neighbouring points must be distinct, since an edge of zero length would divide by zero
    // below.
    const float len = std::hypot(dir.x, dir.y);
    dir = dir * (1 / len);
    const Vec2 normal{-dir.y * side, dir.x * side};  // points inside
    lines.push_back({a + normal * d, dir});
  }
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < n; ++i) {
    // Corner i is where the moved edges before and after it meet, so order and count of points are
    // kept. For a 10 by 10 square at the origin and d = 1, corner (0,0) becomes (1,1).
    const Line& l1 = lines[(i + n - 1) % n];
    const Line& l2 = lines[i];
    const float den = l1.d.x * l2.d.y - l1.d.y * l2.d.x;
    // Edges in one line have no single crossing, so the moved start point serves instead.
    if (std::fabs(den) < 1e-6f) {
      out.push_back(l2.p);
      continue;
    }
    const Vec2 w = l2.p - l1.p;
    const float t = (w.x * l2.d.y - w.y * l2.d.x) / den;
    out.push_back(l1.p + l1.d * t);
  }
  return out;
}

}  // namespace

CoverageImage draw_badge_logo() {
  Surface s(kLogo1Width, kLogo1Height);
  const Vec2 c{kLogo1Width / 2.0f, kLogo1Height / 2.0f};
  s.fill(ellipse(c, 73.5f, 27.5f), solid(kInk));
  s.fill(ellipse(c, 72, 26), gold(c.y - 26, c.y + 26));
  s.fill(ellipse(c, 67.5f, 21.5f), solid(kInk));
  s.fill(ellipse(c, 66.5f, 20.5f), vertical(rgb(52, 88, 180), rgb(12, 24, 84), c.y - 20, c.y + 20));
  // A fine gold line inside the field.
  s.fill({ellipse(c, 63.5f, 17.8f), ellipse(c, 62.5f, 16.8f)}, solid(rgb(214, 170, 70)));
  // Small stars at either end of the field.
  for (float dx : {-55.0f, 55.0f}) s.fill(star({c.x + dx, c.y}, 5, 2.1f), gold(c.y - 5, c.y + 5));
  draw_word(s, {c.x, c.y}, 14, 0.8f, 2.7f);
  return s.resolve();
}

CoverageImage draw_winged_logo() {
  Surface s(kLogo2Width, kLogo2Height);
  const Vec2 c{kLogo2Width / 2.0f, kLogo2Height / 2.0f};
  // Wings: four swept feathers on each side fanning out above the plaque,
  // the upper ones longest and in front.
  for (float side : {-1.0f, 1.0f})
    for (int i = 3; i >= 0; --i) {
      const float root_y = c.y - 32 + i * 7.0f;
      const Vec2 tip{132 - i * 5.0f, c.y - 47 + i * 10.0f};
      // Mirroring through side reverses the winding of the left feathers, which inset allows for.
      // The root points lie within 50 of the centre, so the medallion drawn later hides them.
      auto at = [&](float dx, float y) { return Vec2{c.x + side * dx, y}; };
      std::vector<Vec2> feather = {at(34, root_y), at(tip.x * 0.7f, tip.y + 1), at(tip.x, tip.y),
                                   at(tip.x * 0.8f, tip.y + 9), at(34, root_y + 11)};
      s.fill(feather, solid(kInk));
      s.fill(inset(feather, 1.3f), vertical(rgb(244, 246, 250), rgb(120, 126, 142), tip.y, root_y + 11));
    }
  // The medallion behind the plaque.
  s.fill(ellipse(c, 50, 50), solid(kInk));
  s.fill(ellipse(c, 48.5f, 48.5f), gold(c.y - 48, c.y + 48));
  s.fill(ellipse(c, 43, 43), solid(kInk));
  s.fill(ellipse(c, 42, 42), vertical(rgb(54, 92, 186), rgb(10, 22, 80), c.y - 42, c.y + 42));
  // The plaque covers 20 rows either side of the centre, so the star and the dots sit in the
  // strips of blue field left above and below it.
  s.fill(star({c.x, c.y - 31}, 9.5f, 4), solid(kInk));
  s.fill(star({c.x, c.y - 31}, 8, 3.2f), gold(c.y - 40, c.y - 22));
  for (float dx : {-12.0f, 0.0f, 12.0f}) s.fill(ellipse({c.x + dx, c.y + 32}, 2.6f, 2.6f), gold(c.y + 29, c.y + 35));
  // The plaque.
  s.fill(rounded_rect(c.x - 104, c.y - 20, c.x + 104, c.y + 20, 11), solid(kInk));
  s.fill(rounded_rect(c.x - 102.5f, c.y - 18.5f, c.x + 102.5f, c.y + 18.5f, 10), gold(c.y - 18, c.y + 18));
  s.fill(rounded_rect(c.x - 98.5f, c.y - 14.5f, c.x + 98.5f, c.y + 14.5f, 7), solid(kInk));
  s.fill(rounded_rect(c.x - 97.5f, c.y - 13.5f, c.x + 97.5f, c.y + 13.5f, 6.5f),
         vertical(rgb(196, 40, 44), rgb(96, 10, 18), c.y - 13, c.y + 13));
  draw_word(s, c, 18, 0.86f, 3.4f);
  return s.resolve();
}

}  // namespace artgen
