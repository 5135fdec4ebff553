#pragma once
// The picture shown while the picture folder offers none.
#include "bmp.h"

namespace artgen {

constexpr int kBuiltinWidth = 230;
constexpr int kBuiltinHeight = 100;

// The standard 16-colour palette; the built-in picture uses entries 0, 7 and 9.
Palette standard16();

// 4-bit indices into standard16(): a red rounded frame and two lines of grey
// lettering on black.
Indexed make_builtin();

}  // namespace artgen
