#pragma once
// Builders for the parts of an aircraft model: bodies of revolution, wing and
// tail panels with an airfoil section, tubes, wheels and blobs.
#include <functional>
#include <vector>

#include "mesh.h"

namespace artgen {

// A cross-section of a body along x: centre height y, half height h, half
// width w; power 2 gives an ellipse, larger powers a boxier section.
struct Station {
  float x;
  float y;
  float h;
  float w;
};
void body(Model& model, const std::vector<Station>& stations, int material, float power = 2.0f, int points = 24);

// An ellipsoid with the given semi-axes.
void blob(Model& model, Vec3 centre, Vec3 radii, int material, int rings = 10, int points = 18);

// A round bar from a to b.
void tube(Model& model, Vec3 a, Vec3 b, float radius, int material, int points = 8);

// A tyred wheel turning about the z axis.
void wheel(Model& model, Vec3 centre, float radius, float width, int material);

// A lifting panel. Along its span (t from 0 to 1, or -1 to 1 when both_sides)
// its leading edge lies at model x le(t), its chord runs toward -x; offset(t)
// shifts the section along thick_dir (dihedral, gull), thickness is a ratio of
// the chord.
struct Panel {
  Vec3 root;        // where span and thickness offsets start
  Vec3 span_dir;    // unit vector along the span
  Vec3 thick_dir;   // unit vector across the section
  float span;       // length from root to tip
  bool both_sides;  // mirrored through the root
  std::function<float(float)> le;
  std::function<float(float)> chord;
  std::function<float(float)> offset = [](float) { return 0.0f; };
  float thickness = 0.12f;
};
void panel(Model& model, const Panel& p, int material, int sections = 24, int points = 16);

// Value noise in about [0, 1], smooth over unit distances.
float noise(float x, float y, int seed);

}  // namespace artgen
