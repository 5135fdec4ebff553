/*
 * Lays out text as pen strokes and turns strokes into outlines that can be filled. letter_strokes
 * scales the table's letters from cap heights to pixels and places them left to right;
 * stroke_outlines then gives a polyline its thickness. The table holds only F, E, R, O, W, Y and
 * N.
 */
#include "strokes.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace artgen {

namespace {

struct Letter {
  char ch;
  float width;  // in cap heights
  std::vector<std::vector<Vec2>> strokes;  // y down, 0 at the cap line
};

// Returns steps + 1 points, both ends included. With y down, -90 is the top and growing angles run
// clockwise on screen, so R's bowl goes from its top round the right to its bottom.
std::vector<Vec2> arc(Vec2 c, float rx, float ry, float from, float to, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const float a = radians(from + (to - from) * float(i) / steps);
    out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return out;
}

const std::vector<Letter>& letters() {
  static const std::vector<Letter> table = [] {
    std::vector<Letter> t;
    t.push_back({'F', 0.56f, {{{0, 1}, {0, 0}, {0.56f, 0}}, {{0, 0.48f}, {0.46f, 0.48f}}}});
    t.push_back({'E', 0.56f, {{{0.56f, 0}, {0, 0}, {0, 1}, {0.56f, 1}}, {{0, 0.5f}, {0.46f, 0.5f}}}});
    std::vector<Vec2> bowl = {{0, 1}, {0, 0}, {0.36f, 0}};
    for (Vec2 p : arc({0.36f, 0.26f}, 0.26f, 0.26f, -90, 90, 12)) bowl.push_back(p);
    bowl.push_back({0, 0.52f});
    t.push_back({'R', 0.64f, {bowl, {{0.3f, 0.52f}, {0.64f, 1}}}});
    std::vector<Vec2> ring = arc({0.42f, 0.5f}, 0.42f, 0.5f, 0, 360, 40);
    t.push_back({'O', 0.84f, {ring}});
    t.push_back({'W', 1.0f, {{{0, 0}, {0.23f, 1}, {0.5f, 0.28f}, {0.77f, 1}, {1.0f, 0}}}});
    t.push_back({'Y', 0.7f, {{{0, 0}, {0.35f, 0.5f}, {0.7f, 0}}, {{0.35f, 0.5f}, {0.35f, 1}}}});
    t.push_back({'N', 0.66f, {{{0, 1}, {0, 0}, {0.66f, 1}, {0.66f, 0}}}});
    return t;
  }();
  return table;
}

constexpr float kGap = 0.34f;  // between letters' centre lines, in cap heights

}  // namespace

// The gap follows height but not condense. "FE" at height 100 puts E at 56 + 34 = 90 and ends at
// 146; with condense 0.5, E starts at 62 and ends at 90. Width is taken before the gap is added,
// so no gap trails the last letter.
Lettering letter_strokes(std::string_view text, float height, float condense) {
  Lettering out;
  float x = 0;
  for (char ch : text) {
    const Letter* letter = nullptr;
    for (const Letter& l : letters())
      if (l.ch == ch) letter = &l;
    if (!letter) throw std::invalid_argument(std::string("no stroke letter for '") + ch + "'");
    for (const auto& s : letter->strokes) {
      std::vector<Vec2> line;
      for (Vec2 p : s) line.push_back({x + p.x * height * condense, p.y * height});
      out.strokes.push_back(line);
    }
    out.width = x + letter->width * height * condense;
    x = out.width + kGap * height;
  }
  return out;
}

// Neighbouring capsules overlap at their shared point, which rounds the joint; filled together
// under an even-odd rule, the overlaps would cancel into holes. Fewer than two points give no
// outline.
std::vector<std::vector<Vec2>> stroke_outlines(const std::vector<Vec2>& line, float thickness) {
  std::vector<std::vector<Vec2>> out;
  const float r = thickness / 2;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec2 a = line[i], b = line[i + 1];
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    // A capsule: a half circle around each end.
    std::vector<Vec2> capsule;
    // Runs round the side of a that faces away from b; the second half circle does the same at b,
    // and joining them forms the straight sides.
    for (int k = 0; k <= 10; ++k) {
      const float t = angle + kPi / 2 + kPi * k / 10;
      capsule.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
    }
    for (int k = 0; k <= 10; ++k) {
      const float t = angle - kPi / 2 + kPi * k / 10;
      capsule.push_back({b.x + r * std::cos(t), b.y + r * std::sin(t)});
    }
    out.push_back(capsule);
  }
  return out;
}

Lettering shifted(Lettering l, Vec2 offset) {
  for (auto& s : l.strokes)
    for (Vec2& p : s) p = p + offset;
  return l;
}

}  // namespace artgen
