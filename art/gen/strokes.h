#pragma once
// Capital letters built from round-ended strokes, scalable, for the logos.
#include <string_view>
#include <vector>

#include "vec.h"

namespace artgen {

// A line of capitals as strokes in pixels: each stroke a polyline to be drawn
// with round ends and joins. height is the cap height; the strokes' centre
// lines lie within it, the ink reaches half a stroke beyond.
struct Lettering {
  std::vector<std::vector<Vec2>> strokes;
  float width = 0;  // from the first stroke's centre line to the last's
};

Lettering letter_strokes(std::string_view text, float height, float condense = 1.0f);

// Round-ended outlines of a polyline's segments, one contour per segment and
// one per inner joint.
std::vector<std::vector<Vec2>> stroke_outlines(const std::vector<Vec2>& line, float thickness);

// Moves every point of the lettering by offset.
Lettering shifted(Lettering l, Vec2 offset);

}  // namespace artgen
