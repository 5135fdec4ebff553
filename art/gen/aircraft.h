#pragma once
// The five aircraft sprites, drawn as lit models and resolved to pixels.
#include "surface.h"

namespace artgen {

struct SpriteSize {
  int width;
  int height;
};
constexpr SpriteSize kSpriteSizes[5] = {{147, 72}, {198, 66}, {179, 108}, {157, 106}, {150, 79}};

// A pale blue biplane in side view, nose to the right.
CoverageImage draw_pale_biplane();
// A dark blue biplane in side view, nose to the right.
CoverageImage draw_dark_biplane();
// A green single-engined monoplane in side view, nose to the left.
CoverageImage draw_monoplane();
// A camouflaged fighter banking, nose to the lower right.
CoverageImage draw_fighter_right();
// A camouflaged fighter banking, nose to the left.
CoverageImage draw_fighter_left();

}  // namespace artgen
