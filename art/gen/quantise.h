#pragma once
// Shared colour tables for a set of pictures, and their indexed pictures
// with transparency masks.
#include <vector>

#include "bmp.h"
#include "surface.h"

namespace artgen {

// Pixels with at least this coverage are opaque.
constexpr float kOpaque = 0.5f;

// A 256-entry table, entry 0 black, fitted to the opaque pixels of all images
// (median cut, then refined).
Palette make_palette(const std::vector<const CoverageImage*>& images);

// An 8-bit picture and its 1-bit mask: mask 0 opaque, 1 transparent; the
// picture is index 0 wherever the mask is transparent, and the outermost
// rows and columns are transparent.
struct MaskedPicture {
  Indexed picture;
  Indexed mask;
};
MaskedPicture index_picture(const CoverageImage& image, const Palette& palette);

// The 1-bit mask's colour table.
Palette mask_palette();

// Nearest table entry to c.
int nearest(const Palette& palette, Rgb c);

}  // namespace artgen
