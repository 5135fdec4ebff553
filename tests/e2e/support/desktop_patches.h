#pragma once
// What the desktop tests look for on the screen: the connected patches of
// pixels that differ from a reference, and whether a patch is the size of
// a sprite (one sprite with its old place, or two overlapping).
#include <cstdint>
#include <ostream>
#include <vector>

#include "real_display.h"

namespace e2e {

struct SpriteProgram {
  ProgramInfo program;
  int max_w, max_h;  // the largest sprite's size
  int count;         // sprites it draws at most
};

const SpriteProgram& QuintareSprites();
const SpriteProgram& MordavelSprites();

struct Patch {
  int left, top, right, bottom, pixels;
};

inline std::ostream& operator<<(std::ostream& os, const Patch& p) {
  return os << "(" << p.left << "," << p.top << ")-(" << p.right << "," << p.bottom << "), " << p.pixels
            << " pixels";
}

// The 8-connected patches of pixels of now (w x h) that differ from ref.
std::vector<Patch> Patches(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& ref, int w,
                           int h);
bool SpriteSized(const Patch& p, const SpriteProgram& s);

}  // namespace e2e
