#pragma once
// Surface finishes shared by the aircraft models.
#include <cmath>

#include "mesh.h"

namespace artgen {

inline Material plain(Rgb c) {
  return [c](Vec3, Vec3) { return c; };
}

// Doped fabric over ribs: faint darker lines across the span every spacing.
inline Material fabric(Rgb c, float spacing) {
  return [c, spacing](Vec3 p, Vec3) {
    const float f = std::fabs(std::fmod(std::fabs(p.z) + spacing / 2, spacing) - spacing / 2);
    return f < spacing * 0.08f ? c * 0.9f : c;
  };
}

// Concentric rings: colours from the outside in, each ring's outer radius as
// a fraction of the whole; false outside.
inline bool roundel(float distance, float radius, const Rgb* colours, const float* radii, int rings, Rgb& out) {
  if (distance > radius) return false;
  for (int i = rings - 1; i >= 0; --i)
    if (distance <= radius * radii[i]) {
      out = colours[i];
      return true;
    }
  out = colours[0];
  return true;
}

}  // namespace artgen
