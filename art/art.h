#pragma once
// The programs' artwork, made by artgen at build time as bitmap files and
// embedded here as bytes.
#include <cstddef>
#include <cstdint>

#define PELMORA_ART(sym)                 \
  extern const std::uint8_t sym[];       \
  extern const std::size_t sym##_size;

PELMORA_ART(art_builtin_bmp)
PELMORA_ART(art_sprite1_bmp)
PELMORA_ART(art_sprite1mask_bmp)
PELMORA_ART(art_sprite2_bmp)
PELMORA_ART(art_sprite2mask_bmp)
PELMORA_ART(art_sprite3_bmp)
PELMORA_ART(art_sprite3mask_bmp)
PELMORA_ART(art_sprite4_bmp)
PELMORA_ART(art_sprite4mask_bmp)
PELMORA_ART(art_sprite5_bmp)
PELMORA_ART(art_sprite5mask_bmp)
PELMORA_ART(art_logo1_bmp)
PELMORA_ART(art_logo1mask_bmp)
PELMORA_ART(art_logo2_bmp)
PELMORA_ART(art_logo2mask_bmp)

#undef PELMORA_ART
