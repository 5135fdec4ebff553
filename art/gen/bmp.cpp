/*
 * Turns an indexed picture into bitmap file bytes and stores bytes on disk. encode_bmp checks its
 * input, fills a win::Bitmap and leaves the file layout to win::WriteBmp; failures are thrown.
 */
#include "bmp.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/win/bmp.h"
#include "platform/win/gdi.h"

namespace artgen {

std::vector<std::uint8_t> encode_bmp(const Indexed& image, int bits, const Palette& palette) {
  if (bits != 1 && bits != 4 && bits != 8) throw std::invalid_argument("bits per pixel must be 1, 4 or 8");
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    throw std::invalid_argument("picture has no pixels");
  const unsigned colours = 1u << bits;
  if (palette.size() > colours) throw std::invalid_argument("palette too large");
  // A larger index would spill into a neighbouring pixel's bits when packed below.
  for (std::uint8_t p : image.pixels)
    if (p >= colours) throw std::invalid_argument("pixel index beyond the colour table");

  // The platform's own bitmap and writer, so that the pictures are the
  // files the programs' reader is made for.
  const win::PixelFormat format =
      bits == 1 ? win::PixelFormat::Mono1 : bits == 4 ? win::PixelFormat::Pal4 : win::PixelFormat::Pal8;
  win::Bitmap bm(image.width, image.height, format);
  for (unsigned i = 0; i < colours; ++i) {
    const Colour c = i < palette.size() ? palette[i] : Colour{};
    bm.Palette()[i] = win::RGBQuad{c.b, c.g, c.r, 0};
  }
  bm.SetPaletteSize(int(colours));
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = bm.Scanline(y);
    for (int x = 0; x < image.width; ++x) {
      const unsigned bit = unsigned(x) * unsigned(bits);
      // Packs from the high bits down: at 4 bits, x = 3 gives bit 12, so byte 1 with shift 8 - 4 -
      // 4 = 0. The OR needs a row that starts zeroed.
      row[bit / 8] |= std::uint8_t(image.at(x, y) << (8 - bits - bit % 8));
    }
  }
  return win::WriteBmp(bm);
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot create " + path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path);
  // Closed explicitly because fclose flushes buffered bytes and may fail, a result the deleter
  // would drop; release() prevents a second close.
  if (std::fclose(f.release()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
