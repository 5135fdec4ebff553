#pragma once
// Indexed pictures and their writing as uncompressed Windows bitmap files.
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Colour&) const = default;
};

using Palette = std::vector<Colour>;

// One palette index per pixel, rows from the top.
struct Indexed {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Indexed() = default;
  Indexed(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// A bitmap file of 1, 4 or 8 bits per pixel, as the platform writes one:
// 40-byte header, bottom-up, uncompressed, a full colour table of 2^bits
// entries (missing entries black).
std::vector<std::uint8_t> encode_bmp(const Indexed& image, int bits, const Palette& palette);

// Throws std::runtime_error when the file cannot be written whole.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace artgen
