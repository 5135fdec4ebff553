// artgen <outdir>: draws the programs' pictures and masks and writes them as
// bitmap files into outdir.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "aircraft.h"
#include "bmp.h"
#include "builtin.h"
#include "logos.h"
#include "quantise.h"

using namespace artgen;

namespace {

// The images share one palette, so it has to be made from the whole set before any is indexed.
// names runs parallel to images and must be at least as long.
void write_set(const std::string& dir, const std::vector<std::string>& names,
               const std::vector<CoverageImage>& images) {
  // These pointers refer into images, which outlives them here.
  std::vector<const CoverageImage*> all;
  for (const CoverageImage& img : images) all.push_back(&img);
  const Palette palette = make_palette(all);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const MaskedPicture mp = index_picture(images[i], palette);
    write_file(dir + "/" + names[i] + ".bmp", encode_bmp(mp.picture, 8, palette));
    write_file(dir + "/" + names[i] + "mask.bmp", encode_bmp(mp.mask, 1, mask_palette()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    write_file(dir + "/builtin.bmp", encode_bmp(make_builtin(), 4, standard16()));
    // Sprites and logos go in separate calls, so each set gets a palette of its own. The five
    // pictures are all drawn before the first file of the set is written.
    write_set(dir, {"sprite1", "sprite2", "sprite3", "sprite4", "sprite5"},
              {draw_pale_biplane(), draw_monoplane(), draw_fighter_right(), draw_fighter_left(),
               draw_dark_biplane()});
    write_set(dir, {"logo1", "logo2"}, {draw_badge_logo(), draw_winged_logo()});
  } catch (const std::exception& e) {
    // Files written before the failure are not removed. Exit status 1 means a failed run, 2 wrong
    // usage.
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
