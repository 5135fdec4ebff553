/*
 * Models a propeller monoplane from lofted parts and renders it to one sprite. monoplane registers
 * the materials first, because each part needs the index of its finish, then adds fuselage, cowl,
 * canopy, wing, tail, wheels and propeller as overlapping solids. Stripes, cream tips and canopy
 * bars are not geometry: the material functions choose them from the model-space point.
 * draw_monoplane sets the view, renders, resolves and then darkens the edges of the finished
 * image.
 */
#include <cmath>

#include "aircraft.h"
#include "materials.h"
#include "parts.h"

namespace artgen {

namespace {

// A low-winged sports monoplane with spatted wheels, x forward, y up.
Model monoplane() {
  Model m;
  const Rgb green = rgb(58, 138, 66);
  const Rgb cream = rgb(236, 226, 190);
  const int skin = m.add_material(
      [green, cream](Vec3 p, Vec3) {
        // A cheat line along the side, sweeping up to the tail.
        const float line = 0.05f + 0.05f * (1 - p.x / 4);
        if (std::fabs(p.y - line) < 0.07f && p.x < 3.4f) return cream;
        return green;
      },
      0.35f);
  const int cowl = m.add_material(
      [green](Vec3 p, Vec3) { return p.x > 3.75f ? rgb(205, 205, 210) : green * 0.75f; }, 0.7f);
  const int wing = m.add_material(
      [green](Vec3 p, Vec3 n) {
        // The underside test comes first, so the cream tips show only from above.
        if (n.y < -0.2f) return green * 0.85f;
        return std::fabs(p.z) > 4.3f ? rgb(236, 226, 190) : green;  // cream tips
      },
      0.3f);
  const int tail = m.add_material(plain(green), 0.3f);
  const int fin = m.add_material(
      [green, cream](Vec3 p, Vec3) { return p.y > 0.95f ? cream : green; }, 0.3f);
  const int glass = m.add_material(
      [](Vec3 p, Vec3) {
        // Frame bars across the canopy.
        for (float x : {0.55f, 1.15f, 1.75f})
          if (std::fabs(p.x - x) < 0.05f) return rgb(40, 60, 40);
        return rgb(150, 190, 215);
      },
      0.9f);
  const int metal = m.add_material(plain(rgb(190, 190, 196)), 0.8f);
  const int red = m.add_material(plain(rgb(200, 40, 36)), 0.6f);
  const int tyre = m.add_material(plain(rgb(38, 38, 40)), 0.3f);

  // Stations run from nose to tail, as loft joins each ring to the next. The narrow last ring
  // leaves only a tiny flat cap at the tail.
  body(m,
       {{3.95f, 0.08f, 0.3f, 0.3f},
        {3.85f, 0.08f, 0.44f, 0.44f},
        {3.5f, 0.09f, 0.5f, 0.5f},
        {2.9f, 0.1f, 0.54f, 0.5f},
        {2.0f, 0.12f, 0.58f, 0.48f},
        {1.0f, 0.13f, 0.58f, 0.46f},
        {0.0f, 0.15f, 0.52f, 0.42f},
        {-1.5f, 0.22f, 0.38f, 0.3f},
        {-3.0f, 0.32f, 0.22f, 0.16f},
        {-3.9f, 0.38f, 0.08f, 0.06f},
        {-4.05f, 0.39f, 0.03f, 0.03f}},
       skin, 2.2f);
  // The cowl is a second, slightly larger shell around the nose. At its rear station it almost
  // meets the fuselage size, so the step there is small.
  body(m, {{3.98f, 0.08f, 0.42f, 0.42f}, {3.9f, 0.08f, 0.52f, 0.52f}, {3.0f, 0.1f, 0.56f, 0.52f},
           {2.9f, 0.1f, 0.55f, 0.5f}},
       cowl);
  blob(m, {1.25f, 0.58f, 0}, {1.05f, 0.36f, 0.3f}, glass, 12, 20);
  // Tapered low wing with rounded tips and dihedral.
  auto chord = [](float t) {
    // Up to t = 0.85 the factor is 1 and the taper is straight; beyond that it falls along a
    // quarter ellipse to 0. The chord goes from 1.9 at the root to 1.22 at 0.85 and 0.44 at the
    // tip.
    const float k = t < 0.85f ? 1.0f : std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.85f) / 0.15f, 2.0f)));
    return (1.9f - 0.8f * t) * (0.4f + 0.6f * k);
  };
  // Three tenths of what the rounding takes off the chord comes from the front, the rest from the
  // back. At the tip that is 2.0 - 0.66 * 0.3 = 1.802.
  auto le = [chord](float t) { return 2.25f - 0.25f * t - (1.9f - 0.8f * t - chord(t)) * 0.3f; };
  panel(m, {{0, -0.38f, 0}, {0, 0, 1}, {0, 1, 0}, 5.0f, true, le, chord, [](float t) { return 0.25f * t; }, 0.15f},
        wing);
  panel(m, {{0, 0.33f, 0}, {0, 0, 1}, {0, 1, 0}, 1.7f, true, [](float t) { return -3.0f - 0.5f * t * t; },
            [](float t) { return 1.0f - 0.55f * t * t; }, [](float) { return 0.0f; }, 0.09f},
        tail);
  panel(m, {{0, 0.36f, 0}, {0, 1, 0}, {0, 0, 1}, 1.15f, false, [](float t) { return -3.2f - 0.7f * t * t; },
            [](float t) { return 1.05f - 0.5f * t * t; }, [](float) { return 0.0f; }, 0.09f},
        fin);
  // Spatted main wheels under the wing.
  for (float z : {-1.4f, 1.4f}) {
    tube(m, {2.0f, -0.4f, z * 0.95f}, {1.95f, -0.85f, z}, 0.07f, skin);
    wheel(m, {1.9f, -1.02f, z}, 0.3f, 0.15f, tyre);
    // The spat reaches down to -1.19 and the tyre to -1.32, so a strip of tyre shows below.
    blob(m, {1.85f, -0.93f, z}, {0.55f, 0.26f, 0.12f}, skin, 10, 14);
  }
  // Spinner and a two-bladed metal propeller.
  blob(m, {4.05f, 0.08f, 0}, {0.32f, 0.2f, 0.2f}, red);
  // Each blade is a one-sided panel starting at the hub, and sgn points one up and one down.
  for (float sgn : {-1.0f, 1.0f})
    panel(m, {{4.1f, 0.08f, 0}, {0, sgn, 0}, normalise({0.6f, 0, 0.8f}), 1.15f, false,
              [](float t) { return 0.1f - 0.03f * t; }, [](float t) { return 0.22f * (1 - 0.6f * t * t); },
              [](float) { return 0.0f; }, 0.14f},
          metal);
  tube(m, {-3.6f, 0.25f, 0}, {-3.8f, 0.0f, 0}, 0.04f, tyre);
  return m;
}

}  // namespace

CoverageImage draw_monoplane() {
  Camera cam;
  cam.rotation = rotate_x(8) * rotate_y(195);
  Surface s(kSpriteSizes[1].width, kSpriteSizes[1].height);
  render(monoplane(), cam, s);
  CoverageImage img = s.resolve();
  darken_edges(img, 0.35f);
  return img;
}

}  // namespace artgen
