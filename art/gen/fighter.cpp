/*
 * Models a propeller fighter once and renders it in two camouflage schemes and attitudes. Each
 * entry point picks a scheme, a view rotation and a sprite size and hands them to draw, which
 * builds the model, renders it, resolves the samples and darkens the edges. The parts are separate
 * closed solids that run into one another, and the depth test in render hides what is buried.
 * Colour comes from material functions evaluated at model-space points, so the markings stay fixed
 * to the airframe whatever the view.
 */
#include <cmath>

#include "aircraft.h"
#include "materials.h"
#include "parts.h"

namespace artgen {

namespace {

struct Scheme {
  Rgb top[2];    // the two camouflage colours
  Rgb under;     // the undersides
  int seed;      // of the camouflage pattern
};

const Rgb kRoundel[3] = {rgb(30, 40, 110), rgb(235, 235, 235), rgb(190, 30, 30)};
const float kRoundelRadii[3] = {1.0f, 0.62f, 0.3f};

// Disruptive pattern: big blobs, hard edges.
Rgb camo(const Scheme& s, float u, float v) {
  // The weights add up to 1, so n stays within 0 to 1 and 0.5 is a fair threshold. Noise values of
  // 0.6 and 0.2 give 0.39 + 0.07 = 0.46 and choose top[1]. The shifted seed keeps the finer layer
  // from repeating the coarse one.
  const float n = 0.65f * noise(u * 0.9f, v * 0.9f, s.seed) + 0.35f * noise(u * 2.1f, v * 2.1f, s.seed + 7);
  return n > 0.5f ? s.top[0] : s.top[1];
}

// A single-seat fighter with elliptical wings, x forward, y up, z to starboard.
Model fighter(const Scheme& scheme) {
  Model m;
  const int skin = m.add_material(
      [scheme](Vec3 p, Vec3 n) {
        // The normal shifts the dividing line: at height 0 a downward normal gives -0.25 and the
        // underside colour, a sideways one gives 0 and camouflage. Returning here also keeps the
        // roundel and band off the belly.
        if (p.y + 0.25f * n.y < -0.12f) return scheme.under;
        Rgb c = camo(scheme, p.x, p.y * 2 + p.z);
        // Roundels on the fuselage sides.
        roundel(std::hypot(p.x + 1.9f, p.y - 0.12f), 0.38f, kRoundel, kRoundelRadii, 3, c);
        if (p.x > -3.1f && p.x < -2.8f) c = rgb(190, 180, 140);  // band
        return c;
      },
      0.3f);
  const int wing = m.add_material(
      [scheme](Vec3 p, Vec3 n) {
        if (n.y < -0.1f) return scheme.under;
        Rgb c = camo(scheme, p.x, p.z);
        // Taking the absolute z puts a roundel on each wing from one test. Outside its radius c
        // keeps the camouflage.
        roundel(std::hypot(p.x - 0.5f, std::fabs(p.z) - 3.4f), 0.62f, kRoundel, kRoundelRadii, 3, c);
        return c;
      },
      0.3f);
  const int tail = m.add_material(
      [scheme](Vec3 p, Vec3 n) { return n.y < -0.1f ? scheme.under : camo(scheme, p.x, p.z + p.y); }, 0.3f);
  const int glass = m.add_material(
      [](Vec3 p, Vec3) {
        for (float x : {0.05f, 0.75f, 1.45f})
          if (std::fabs(p.x - x) < 0.06f) return rgb(50, 55, 45);
        return rgb(140, 175, 200);
      },
      1.0f);
  const int spinner = m.add_material(plain(rgb(200, 200, 190)), 0.6f);
  const int blade = m.add_material(plain(rgb(35, 35, 35)), 0.4f);
  const int duct = m.add_material(plain(scheme.under * 0.8f), 0.3f);

  body(m,
       {{3.95f, 0.02f, 0.38f, 0.36f},
        {3.4f, 0.04f, 0.5f, 0.44f},
        {2.4f, 0.08f, 0.58f, 0.46f},
        {1.2f, 0.1f, 0.6f, 0.45f},
        {0.0f, 0.1f, 0.56f, 0.42f},
        {-1.5f, 0.12f, 0.44f, 0.32f},
        {-3.0f, 0.16f, 0.3f, 0.2f},
        {-4.2f, 0.2f, 0.14f, 0.08f},
        {-4.55f, 0.22f, 0.04f, 0.03f}},
       skin, 2.2f);
  blob(m, {0.65f, 0.5f, 0}, {1.05f, 0.36f, 0.3f}, glass, 12, 20);
  blob(m, {4.1f, 0.02f, 0}, {0.45f, 0.3f, 0.3f}, spinner);
  // Three blades, turned a little so that they show edge on as well.
  for (int k = 0; k < 3; ++k) {
    const float a = radians(90.0f + 120.0f * k);
    const Vec3 dir{0, std::cos(a), std::sin(a)};
    // Both terms are at right angles to dir, so the tilt towards the nose leaves across
    // perpendicular to the blade.
    const Vec3 across = normalise(cross(dir, Vec3{1, 0, 0}) + Vec3{0.7f, 0, 0});
    panel(m, {{4.15f, 0.02f, 0}, dir, across, 1.55f, false, [](float t) { return 0.1f - 0.05f * t; },
              [](float t) { return 0.3f * (1 - 0.5f * t * t); }, [](float) { return 0.0f; }, 0.14f},
          blade);
  }
  // Elliptical wing, straight along its quarter chord, with dihedral.
  auto chord = [](float t) { return 2.4f * std::sqrt(std::max(0.0f, 1 - t * t * t * 0.94f - t * 0.06f)); };
  // The leading edge lies 0.3 of the chord ahead of x = 1.4. At the root the chord is 2.4, so the
  // wing runs from 2.12 back to -0.28, and both edges close in on 1.4 at the tip.
  panel(m, {{0, -0.3f, 0}, {0, 0, 1}, {0, 1, 0}, 5.4f, true,
            [chord](float t) { return 1.4f + 0.3f * chord(t); }, chord, [](float t) { return 0.55f * t; }, 0.13f},
        wing, 28);
  auto tail_chord = [](float t) { return 1.2f * std::sqrt(std::max(0.0f, 1 - t * t)); };
  // Subtracting 0.35 * 1.2 puts the root's leading edge at exactly -3.3. The tip then narrows to x
  // = -3.72.
  panel(m, {{0, 0.2f, 0}, {0, 0, 1}, {0, 1, 0}, 1.8f, true,
            [tail_chord](float t) { return -3.3f + 0.35f * tail_chord(t) - 0.35f * 1.2f; }, tail_chord,
            [](float) { return 0.0f; }, 0.1f},
        tail);
  panel(m, {{0, 0.22f, 0}, {0, 1, 0}, {0, 0, 1}, 1.35f, false,
            [tail_chord](float t) { return -3.35f + 0.3f * tail_chord(t) - 0.3f * 1.2f; },
            [](float t) { return 1.25f * std::sqrt(std::max(0.0f, 1 - t * t)) + 0.05f; }, [](float) { return 0.0f; },
            0.1f},
        tail);
  // Radiator under the starboard wing.
  blob(m, {0.4f, -0.45f, 1.3f}, {0.8f, 0.14f, 0.22f}, duct, 8, 12);
  return m;
}

CoverageImage draw(const Scheme& scheme, const Mat3& view, SpriteSize size) {
  Camera cam;
  cam.rotation = view;
  Surface s(size.width, size.height);
  render(fighter(scheme), cam, s);
  CoverageImage img = s.resolve();
  darken_edges(img, 0.35f);
  return img;
}

}  // namespace

CoverageImage draw_fighter_right() {
  const Scheme scheme{{rgb(78, 94, 52), rgb(128, 104, 64)}, rgb(168, 184, 190), 11};
  // Rolled towards the viewer, nose down and turned to the right.
  const Mat3 view = rotate_x(30) * rotate_y(-25) * rotate_z(-22) *
                    rotate_x(40);
  // The size index matches the picture's place in the list main writes: index 2 goes out as
  // sprite3.
  return draw(scheme, view, kSpriteSizes[2]);
}

CoverageImage draw_fighter_left() {
  const Scheme scheme{{rgb(60, 76, 46), rgb(146, 122, 82)}, rgb(176, 186, 196), 23};
  // The factors act from right to left, so the roll about the aircraft's own long axis comes first
  // and the tilt of the whole view last.
  const Mat3 view = rotate_x(25) * rotate_y(195) * rotate_z(-10) *
                    rotate_x(-45);
  return draw(scheme, view, kSpriteSizes[3]);
}

}  // namespace artgen
