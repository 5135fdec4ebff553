#pragma once
// The logo saver's two emblems with the program's own lettering.
#include "surface.h"

namespace artgen {

constexpr int kLogo1Width = 150, kLogo1Height = 58;
constexpr int kLogo2Width = 269, kLogo2Height = 104;

// An oval badge: gold rim, blue field, "FERROWYN" in gold.
CoverageImage draw_badge_logo();
// A winged emblem: a medallion with a star behind a crimson plaque that
// carries "FERROWYN".
CoverageImage draw_winged_logo();

}  // namespace artgen
