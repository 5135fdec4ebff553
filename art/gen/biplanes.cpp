/*
 * Models two biplanes as solid parts and renders them into sprite pictures. One builder serves
 * both: a look chooses the colours, the nose and the height of the fin, while wings, struts, gear
 * and pilot are shared. The builder registers materials first, because parts refer to them by
 * index, and then adds the parts. The finished model is rendered through a camera at the sprite's
 * size, resolved to an image and given darker edges.
 */
#include <cmath>

#include "aircraft.h"
#include "materials.h"
#include "parts.h"

namespace artgen {

namespace {

// Besides colours, inline_engine selects the nose sections and the position of the propeller hub,
// and fin_height is the length of the fin panel along y.
struct BiplaneLook {
  Rgb fabric;       // wings, tail and fuselage
  Rgb underside;    // under the wings
  Rgb metal;        // cowling
  Rgb accent;       // stripes and fin
  Rgb roundel[3];   // outside in
  bool inline_engine;
  float fin_height;
};

const Rgb kWood = rgb(128, 82, 44);
const Rgb kTyre = rgb(40, 40, 44);
const Rgb kLeather = rgb(96, 58, 30);
const Rgb kStrut = rgb(150, 110, 70);

void add_wheels(Model& m, float x, float y, float half_track, float r) {
  // Both materials are added once, outside the loop, so the two wheels share them.
  const int tyre = m.add_material(plain(kTyre), 0.3f);
  const int hub = m.add_material(plain(rgb(190, 190, 195)), 0.5f);
  for (float z : {-half_track, half_track}) {
    wheel(m, {x, y, z}, r, r * 0.45f, tyre);
    blob(m, {x, y, z}, {r * 0.35f, r * 0.35f, r * 0.28f}, hub, 6, 12);
  }
}

// A two-bay biplane with a round engine cowling, x forward, y up, z to starboard.
Model pale_biplane(const BiplaneLook& look) {
  Model m;
  // The colour functions capture copies of these values because they live on in the returned model
  // and run after this function has ended. References to its locals would dangle by then.
  const Rgb cloth = look.fabric;
  const Rgb accent = look.accent;
  const int skin = m.add_material(
      [cloth, accent](Vec3 p, Vec3) {
        if (p.x > -2.05f && p.x < -1.75f) return accent;  // fuselage band
        if (p.x > 0.05f && p.x < 1.05f && p.y > 0.55f) return rgb(30, 24, 20);  // cockpit opening
        return cloth;
      },
      0.15f);
  const int cowl = m.add_material(plain(look.metal), 0.7f);
  const Rgb under = look.underside;
  const Rgb roundel_colours[3] = {look.roundel[0], look.roundel[1], look.roundel[2]};
  // Makes one material per wing, differing only in where the roundel sits along x. Taking the
  // absolute value of z repeats the marking at 3.2 on both sides.
  auto wing_material = [&](float roundel_x) {
    return m.add_material(
        [cloth, under, roundel_colours, roundel_x](Vec3 p, Vec3 n) {
          static const float radii[3] = {1.0f, 0.64f, 0.3f};
          // A surface whose normal points clearly downward gets the underside colour; the roundel
          // is then laid over either colour.
          Rgb c = n.y < -0.2f ? under : cloth;
          const float d = std::hypot(p.x - roundel_x, std::fabs(p.z) - 3.2f);
          roundel(d, 0.55f, roundel_colours, radii, 3, c);
          // f is the distance to the nearest multiple of 0.4 along the span. At z = 0.4, 0.6
          // leaves 0.2 and f is 0; at z = 0.2 it is 0.2. Points closer than 0.03 are darkened by a
          // tenth, which draws the ribs.
          const float f = std::fabs(std::fmod(std::fabs(p.z) + 0.2f, 0.4f) - 0.2f);
          return f < 0.03f ? c * 0.9f : c;
        },
        0.12f);
  };
  // The upper roundel lies further forward to follow the stagger: the leading edges are at 1.7 and
  // 1.35.
  const int upper = wing_material(0.85f);
  const int lower = wing_material(0.45f);
  const int tail = m.add_material(fabric(look.fabric, 0.3f), 0.12f);
  const int fin = m.add_material(
      [accent, cloth](Vec3 p, Vec3) { return p.x < -4.05f ? accent : cloth; }, 0.12f);
  const int wood = m.add_material(plain(kWood), 0.35f);
  const int strut = m.add_material(plain(kStrut), 0.2f);
  const int leather = m.add_material(plain(kLeather), 0.3f);
  const int glass = m.add_material(plain(rgb(190, 215, 230)), 0.9f);

  if (look.inline_engine) {
    // A long pointed nose over an inline engine, with a spinner.
    body(m,
         {{3.05f, 0.1f, 0.05f, 0.05f},
          {2.95f, 0.1f, 0.2f, 0.2f},
          {2.7f, 0.1f, 0.34f, 0.3f},
          {2.2f, 0.12f, 0.46f, 0.38f},
          {1.6f, 0.14f, 0.56f, 0.44f},
          {1.0f, 0.15f, 0.6f, 0.45f},
          {0.0f, 0.17f, 0.56f, 0.41f},
          {-1.5f, 0.24f, 0.43f, 0.3f},
          {-3.0f, 0.33f, 0.25f, 0.17f},
          {-3.9f, 0.4f, 0.1f, 0.07f},
          {-4.1f, 0.42f, 0.03f, 0.03f}},
         skin, 2.6f);
    // The cowling is about 0.02 larger than the skin beneath, so it shows outside it, and its last
    // section equals the skin's at 1.6, which closes the step.
    body(m, {{2.72f, 0.1f, 0.35f, 0.31f}, {2.2f, 0.12f, 0.48f, 0.4f}, {1.65f, 0.14f, 0.58f, 0.46f},
             {1.6f, 0.14f, 0.56f, 0.44f}},
         cowl);
    // These three small blobs sit at positive z only, on one side of the nose.
    for (float x : {2.35f, 2.1f, 1.85f})
      blob(m, {x, 0.12f, 0.42f}, {0.09f, 0.05f, 0.05f}, m.add_material(plain(rgb(70, 60, 55)), 0.4f), 4, 8);
  } else {
    body(m,
         {{2.78f, 0.05f, 0.30f, 0.30f},
          {2.72f, 0.05f, 0.47f, 0.47f},
          {2.45f, 0.05f, 0.52f, 0.52f},
          {2.05f, 0.08f, 0.55f, 0.50f},
          {1.9f, 0.10f, 0.56f, 0.46f},
          {1.0f, 0.13f, 0.6f, 0.44f},
          {0.0f, 0.16f, 0.56f, 0.40f},
          {-1.5f, 0.22f, 0.43f, 0.30f},
          {-3.0f, 0.32f, 0.25f, 0.17f},
          {-3.9f, 0.40f, 0.10f, 0.07f},
          {-4.1f, 0.42f, 0.03f, 0.03f}},
         skin, 2.6f);
    // Cowling ring over the rotary engine.
    body(m, {{2.8f, 0.05f, 0.50f, 0.50f}, {2.78f, 0.05f, 0.55f, 0.55f}, {2.1f, 0.07f, 0.57f, 0.57f},
             {2.0f, 0.07f, 0.56f, 0.51f}},
         cowl);
  }

  // Wings: the upper one staggered forward, both with rounded tips.
  auto round_tip = [](float root_chord) {
    // The chord is full over the inner nine tenths, then shrinks along a quarter circle to 35
    // percent at the tip. At t = 0.95, k is about 0.87 and a root chord of 1.45 becomes about
    // 1.32. The max keeps rounding from putting a negative number under the root.
    return [root_chord](float t) {
      const float k = t < 0.9f ? 1.0f : std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.9f) / 0.1f, 2.0f)));
      return root_chord * (0.35f + 0.65f * k);
    };
  };
  auto tip_le = [](float le, float root_chord) {
    return [le, root_chord](float t) {
      // Must use the same k as round_tip: the leading edge moves back by half of the chord lost,
      // so the tip narrows equally from front and back. For a chord of 1.45 that is about 0.47 at
      // the very tip.
      const float k = t < 0.9f ? 1.0f : std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.9f) / 0.1f, 2.0f)));
      return le - root_chord * 0.65f * (1 - k) * 0.5f;
    };
  };
  panel(m, {{0, 1.4f, 0}, {0, 0, 1}, {0, 1, 0}, 4.3f, true, tip_le(1.7f, 1.45f), round_tip(1.45f),
            [](float t) { return 0.05f * t; }, 0.13f},
        upper);
  panel(m, {{0, -0.55f, 0}, {0, 0, 1}, {0, 1, 0}, 4.0f, true, tip_le(1.35f, 1.35f), round_tip(1.35f),
            [](float t) { return 0.25f * t; }, 0.14f},
        lower);

  // Cabane and interplane struts.
  for (float z : {-0.35f, 0.35f}) {
    // The factor 1.2 splays the struts outward, from 0.35 at the fuselage to 0.42 under the upper
    // wing.
    tube(m, {1.45f, 0.6f, z}, {1.35f, 1.38f, z * 1.2f}, 0.035f, strut);
    tube(m, {0.6f, 0.6f, z}, {0.5f, 1.38f, z * 1.2f}, 0.035f, strut);
  }
  for (float z : {-2.7f, 2.7f}) {
    // The upper ends lie 0.25 further forward than the lower ones, as the stagger of the wings
    // demands.
    tube(m, {1.2f, -0.45f, z}, {1.45f, 1.45f, z}, 0.045f, strut);
    tube(m, {0.25f, -0.45f, z}, {0.5f, 1.45f, z}, 0.045f, strut);
  }

  // Tail: stabiliser and a rounded fin.
  panel(m, {{0, 0.38f, 0}, {0, 0, 1}, {0, 1, 0}, 1.45f, true,
            [](float t) { return -3.15f - 0.5f * t * t; }, [](float t) { return 1.05f - 0.55f * t * t; },
            [](float) { return 0.0f; }, 0.08f},
        tail);
  panel(m, {{0, 0.4f, 0}, {0, 1, 0}, {0, 0, 1}, look.fin_height, false,
            [](float t) { return -3.45f - 0.55f * t * t; },
            [](float t) { return 0.95f - 0.45f * t * t; }, [](float) { return 0.0f; }, 0.08f},
        fin);

  // Landing gear: V struts, axle and wheels; a tail skid.
  for (float z : {-0.7f, 0.7f}) {
    // Both legs of each V end at the same point, which lies on the axle added next.
    tube(m, {1.5f, -0.35f, z * 0.4f}, {1.15f, -1.55f, z}, 0.04f, strut);
    tube(m, {0.6f, -0.35f, z * 0.4f}, {1.15f, -1.55f, z}, 0.04f, strut);
  }
  tube(m, {1.15f, -1.55f, -0.8f}, {1.15f, -1.55f, 0.8f}, 0.04f, strut);
  add_wheels(m, 1.15f, -1.55f, 0.82f, 0.42f);
  tube(m, {-3.7f, 0.25f, 0}, {-4.0f, -0.1f, 0}, 0.035f, wood);

  // Propeller: two blades turned across the line of sight, and a spinner.
  const Vec3 hub = look.inline_engine ? Vec3{3.12f, 0.1f, 0} : Vec3{2.9f, 0.05f, 0};
  for (float sgn : {-1.0f, 1.0f})
    panel(m, {hub, {0, sgn, 0}, normalise({0.6f, 0, 0.8f}), 1.3f, false,
              [](float t) { return 0.12f - 0.02f * t; }, [](float t) { return 0.24f * (1 - 0.6f * t * t); },
              [](float) { return 0.0f; }, 0.16f},
          wood);
  blob(m, hub, {0.18f, 0.15f, 0.15f}, cowl);

  // Pilot and windscreen.
  blob(m, {0.55f, 0.82f, 0}, {0.19f, 0.2f, 0.17f}, leather);
  panel(m, {{0, 0.66f, 0}, {0, 1, 0}, {0, 0, 1}, 0.24f, false, [](float) { return 1.1f; },
            [](float t) { return 0.25f - 0.1f * t; }, [](float) { return 0.0f; }, 0.5f},
        glass);
  return m;
}

// The edges are darkened last because that step works on resolved pixels, not on the surface being
// rendered.
CoverageImage finish(const Model& m, const Camera& cam, int w, int h) {
  Surface s(w, h);
  render(m, cam, s);
  CoverageImage img = s.resolve();
  darken_edges(img, 0.35f);
  return img;
}

}  // namespace

CoverageImage draw_pale_biplane() {
  BiplaneLook look{rgb(160, 196, 232), rgb(186, 208, 228), rgb(200, 200, 206), rgb(40, 70, 150),
                   {rgb(30, 60, 160), rgb(245, 245, 245), rgb(200, 30, 30)}, false, 1.0f};
  Camera cam;
  cam.rotation = rotate_x(5) * rotate_y(-14);
  return finish(pale_biplane(look), cam, kSpriteSizes[0].width, kSpriteSizes[0].height);
}

// Uses the same builder with the inline nose and a taller fin, and takes the fifth sprite size,
// 150 by 79.
CoverageImage draw_dark_biplane() {
  BiplaneLook look{rgb(36, 52, 128), rgb(60, 78, 150), rgb(200, 170, 60), rgb(220, 180, 40),
                   {rgb(220, 180, 40), rgb(36, 52, 128), rgb(220, 180, 40)}, true, 1.2f};
  Camera cam;
  cam.rotation = rotate_x(6) * rotate_y(-12);
  return finish(pale_biplane(look), cam, kSpriteSizes[4].width, kSpriteSizes[4].height);
}

}  // namespace artgen
