/*
 * Packs indexed pictures into bitmap files in memory and writes byte blocks to disk. Encoding
 * checks its input before producing anything, then appends headers, colour table and padded rows
 * in file order. Bad input and failed writes are reported by exceptions.
 */
#include "bmp.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace artgen {

namespace {

// Low byte first whatever the machine's own byte order, as the format requires; put32 builds on
// this.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_bmp(const Indexed& image, int bits, const Palette& palette) {
  if (bits != 1 && bits != 4 && bits != 8) throw std::invalid_argument("bits per pixel must be 1, 4 or 8");
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    throw std::invalid_argument("picture has no pixels");
  const unsigned colours = 1u << bits;
  if (palette.size() > colours) throw std::invalid_argument("palette too large");
  // An index too large for its bits would spill into the neighbouring pixel when the row is
  // packed.
  for (std::uint8_t p : image.pixels)
    if (p >= colours) throw std::invalid_argument("pixel index beyond the colour table");

  // Rows are padded to whole groups of four bytes. At 4 bits, 147 pixels need 588 bits, which
  // rounds up to 19 groups or 76 bytes.
  const std::uint32_t stride = ((std::uint32_t(image.width) * bits + 31) / 32) * 4;
  const std::uint32_t data_size = stride * std::uint32_t(image.height);
  // The pixels follow both headers and the full colour table, so 16 colours put them at byte 118.
  const std::uint32_t offset = 14 + 40 + 4 * colours;

  std::vector<std::uint8_t> out;
  out.reserve(offset + data_size);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + data_size);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, std::uint32_t(image.width));
  put32(out, std::uint32_t(image.height));  // positive: bottom-up
  put16(out, 1);
  put16(out, unsigned(bits));
  put32(out, 0);  // BI_RGB
  put32(out, data_size);
  put32(out, 3780);  // 96 dots per inch
  put32(out, 3780);
  put32(out, colours);
  put32(out, 0);
  for (unsigned i = 0; i < colours; ++i) {
    Colour c = i < palette.size() ? palette[i] : Colour{};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < image.width; ++x) {
      const unsigned bit = unsigned(x) * bits;
      // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 shifts by 4 and pixel 1 by 0
      // in the same byte; the OR relies on the row starting as zeros.
      const unsigned shift = 8 - bits - bit % 8;
      row[bit / 8] |= std::uint8_t(image.at(x, y) << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The pointer closes the file when a failed write throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot create " + path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path);
  // Closed by hand because buffered bytes may fail to reach the disk only now; release prevents a
  // second close.
  if (std::fclose(f.release()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
