// The desktop's pixels in the layouts of X visuals: 0x00RRGGBB words into
// stored pixels and back, for the depths the root window may have.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/backend/qt/x11_pixels.h"

namespace e2e {
namespace {

using backend::qt::PixelLayout;

struct LayoutCase {
  const char* name;
  std::uint32_t red, green, blue;
  int depth, bpp;
  bool msb;
  std::uint32_t rgb;       // a colour
  std::uint32_t stored;    // that colour as the server stores it
  std::uint32_t read_back; // the stored value read as a colour
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

std::uint32_t LoadBytes(const std::vector<std::uint8_t>& b, int bytes, bool msb) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t(b[std::size_t(i)]) << (8 * (msb ? bytes - 1 - i : i));
  return v;
}

TEST_P(Layouts, StoreAColourAndReadItBack) {
  const LayoutCase& c = GetParam();
  const PixelLayout layout(c.red, c.green, c.blue, c.depth, c.bpp, 32, c.msb);
  std::vector<std::uint8_t> row(8, 0xEE);
  layout.FromXrgb(&c.rgb, row.data(), 1);
  EXPECT_EQ(LoadBytes(row, c.bpp / 8, c.msb), c.stored);
  EXPECT_EQ(row[std::size_t(c.bpp / 8)], 0xEE) << "wrote beyond the pixel";
  std::uint32_t back = 0;
  layout.ToXrgb(row.data(), &back, 1);
  EXPECT_EQ(back, c.read_back);
  // What was read is written again unchanged where channels have at most
  // 8 bits: an erase puts back exactly what was there.
  std::vector<std::uint8_t> again(8, 0xEE);
  layout.FromXrgb(&back, again.data(), 1);
  if (c.depth <= 24) {
    EXPECT_EQ(again, row);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, Layouts,
    ::testing::Values(
        LayoutCase{"Depth24", 0xFF0000, 0xFF00, 0xFF, 24, 32, false, 0x123456, 0x123456, 0x123456},
        LayoutCase{"Depth24MsbFirst", 0xFF0000, 0xFF00, 0xFF, 24, 32, true, 0x123456, 0x123456, 0x123456},
        LayoutCase{"Depth24Packed", 0xFF0000, 0xFF00, 0xFF, 24, 24, false, 0xA1B2C3, 0xA1B2C3, 0xA1B2C3},
        LayoutCase{"Depth32Alpha", 0xFF0000, 0xFF00, 0xFF, 32, 32, false, 0x123456, 0xFF123456, 0x123456},
        // 5-6-5: the high bits kept, read back with them repeated below.
        LayoutCase{"Depth16", 0xF800, 0x7E0, 0x1F, 16, 16, false, 0xFF8040, 0xFC08, 0xFF8242},
        LayoutCase{"Depth16MsbFirst", 0xF800, 0x7E0, 0x1F, 16, 16, true, 0xFF8040, 0xFC08, 0xFF8242},
        LayoutCase{"Depth15", 0x7C00, 0x3E0, 0x1F, 15, 16, false, 0xFF8040, 0x7E08, 0xFF8442},
        // 10 bits a channel, red low: 8 bits repeated to 10, read as the top 8.
        LayoutCase{"Depth30", 0x3FF, 0xFFC00, 0x3FF00000, 30, 32, false, 0xFF8040, 0x10180BFF, 0xFF8040}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutRows, AreKeptToTheirPadding) {
  const PixelLayout l16(0xF800, 0x7E0, 0x1F, 16, 16, 32, false);
  EXPECT_EQ(l16.Stride(3), 8u);
  EXPECT_EQ(l16.Stride(4), 8u);
  const PixelLayout l24(0xFF0000, 0xFF00, 0xFF, 24, 24, 32, false);
  EXPECT_EQ(l24.Stride(3), 12u);
  EXPECT_EQ(l24.Stride(5), 16u);
}

}  // namespace
}  // namespace e2e
