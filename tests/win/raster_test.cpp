// Block transfers on tiny bitmaps, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/win/gdi.h"
#include "platform/win/raster.h"
#include "platform/win/rect.h"
#include "platform/win/winapi.h"

namespace {

using win::Bitmap;
using win::DC;
using win::PixelFormat;
using Pixels = std::vector<std::uint32_t>;

// Destinations start out filled with this value, so a pixel that still holds it was not written.
constexpr std::uint32_t kMark = 0x00AAAAAA;

// x counts whole 32-bit pixels, so the bitmap must be Xrgb32. Neither x nor y is range checked
// here.
std::uint32_t& At(Bitmap& b, int x, int y) { return reinterpret_cast<std::uint32_t*>(b.Scanline(y))[x]; }

// A 32-bit bitmap with the given pixels, row by row.
std::unique_ptr<Bitmap> Colour(int w, int h, const Pixels& px) {
  auto b = std::make_unique<Bitmap>(w, h, PixelFormat::Xrgb32);
  // Pixel (x, y) comes from px[y * w + x], so px must hold at least w * h values.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) At(*b, x, y) = px[std::size_t(y * w + x)];
  return b;
}

std::unique_ptr<Bitmap> Filled(int w, int h, std::uint32_t v) {
  return Colour(w, h, Pixels(std::size_t(w * h), v));
}

// Going through Scanline for every row keeps the result free of row padding. The order matches the
// list Colour takes, so the two can be compared directly. Needs a 32-bit bitmap.
Pixels Read(const Bitmap& b) {
  Pixels out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      out.push_back(reinterpret_cast<const std::uint32_t*>(b.Scanline(y))[x]);
  return out;
}

// Rows of '0' and '1'.
std::unique_ptr<Bitmap> Mono(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter.
  auto b = std::make_unique<Bitmap>(int(rows[0].size()), int(rows.size()), PixelFormat::Mono1);
  // Bits are only ever switched on, which relies on a new bitmap starting out as zeros. The
  // leftmost pixel is the top bit of its byte: x = 9 sets 0x40 in byte 1.
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x)
      if (rows[std::size_t(y)][std::size_t(x)] == '1') b->Scanline(y)[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  return b;
}

// Undoes the packing in Mono: x = 9 shifts byte 1 right by 6 and keeps the lowest bit.
std::string MonoRow(const Bitmap& b, int y) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) s += ((b.Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1) ? '1' : '0';
  return s;
}

// The quad takes blue first, then green, then red, and each cast keeps the low eight bits.
// 0x00010203 becomes blue 3, green 2, red 1.
win::RGBQuad Quad(std::uint32_t xrgb) {
  return win::RGBQuad{std::uint8_t(xrgb), std::uint8_t(xrgb >> 8), std::uint8_t(xrgb >> 16), 0};
}

// --- the four operations for each source format onto a 32-bit bitmap ---

// The destination and, in every colour format, the same source colours.
const Pixels kDst = {0x00FF00FF, 0x00123456, 0x00F0F0F0, 0x0000FFFF};
// Must be defined above kOps, which copies it during initialisation, and that runs in order of
// definition.
const Pixels kSrc = {0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0x000F0F0F};

// Desktop names a source that SourceOf does not build; the test paints it into a backend's desktop
// instead.
enum class Kind { Xrgb32, Pal8, Pal4, Desktop };

std::unique_ptr<Bitmap> SourceOf(Kind k) {
  if (k == Kind::Pal8) {
    auto b = std::make_unique<Bitmap>(2, 2, PixelFormat::Pal8);
    // The indices are scattered up to 255, so a transfer that skipped the palette or misread an
    // index would show wrong colours.
    const std::uint8_t idx[4] = {7, 200, 255, 1};
    for (int i = 0; i < 4; ++i) {
      // One byte per pixel: i / 2 is the row and i % 2 the column.
      b->Scanline(i / 2)[i % 2] = idx[i];
      b->Palette()[idx[i]] = Quad(kSrc[std::size_t(i)]);
    }
    return b;
  }
  if (k == Kind::Pal4) {
    auto b = std::make_unique<Bitmap>(2, 2, PixelFormat::Pal4);
    const std::uint8_t idx[4] = {3, 12, 15, 1};
    for (int i = 0; i < 4; ++i) b->Palette()[idx[i]] = Quad(kSrc[std::size_t(i)]);
    // Two pixels share a byte, the left one in the high nibble: indices 3 and 12 make 0x3C.
    b->Scanline(0)[0] = std::uint8_t(3 << 4 | 12);
    b->Scanline(1)[0] = std::uint8_t(15 << 4 | 1);
    return b;
  }
  return Colour(2, 2, kSrc);
}

struct OpCase {
  const char* name;
  win::DWORD rop;
  Pixels expected;
};

// The results combine kDst and kSrc pixel by pixel. For the second pixel, 0x00123456 AND
// 0x00FF0000 is 0x00120000, and XOR gives 0x00ED3456. Blackness ignores both operands.
const OpCase kOps[] = {
    {"copy", win::SRCCOPY, kSrc},
    {"and", win::SRCAND, {0x00000000, 0x00120000, 0x00F0F0F0, 0x00000F0F}},
    {"invert", win::SRCINVERT, {0x00FFFFFF, 0x00ED3456, 0x000F0F0F, 0x000FF0F0}},
    {"blackness", win::BLACKNESS, {0, 0, 0, 0}},
};

// The name becomes part of the test's name, as in "pal8_and", so it must be unique and hold only
// letters, digits and underscores.
std::string KindName(Kind k) {
  switch (k) {
    case Kind::Xrgb32: return "xrgb32";
    case Kind::Pal8: return "pal8";
    case Kind::Pal4: return "pal4";
    case Kind::Desktop: return "desktop";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

class ColourOps : public ::testing::TestWithParam<std::tuple<Kind, OpCase>> {};

TEST_P(ColourOps, GivesThePixelTable) {
  const auto& [kind, c] = GetParam();
  auto dst = Colour(2, 2, kDst);
  DC ddc(dst.get());
  // Declared outside the branch so that the bitmap is still alive when StretchBlt reads through
  // sdc.
  std::unique_ptr<Bitmap> src;
  backend::HeadlessBackend screen(2, 2);
  DC sdc;
  if (kind == Kind::Desktop) {
    Bitmap& desk = screen.DesktopPixels();
    // Writes the source colours straight into the desktop's memory, so no transfer is needed to
    // prepare the one being tested.
    for (int i = 0; i < 4; ++i) At(desk, i % 2, i / 2) = kSrc[std::size_t(i)];
    sdc = DC(screen.Desktop());
  } else {
    src = SourceOf(kind);
    sdc.Select(src.get());
  }
  // Both rectangles are 2 x 2, so no scaling or clipping affects the result.
  EXPECT_TRUE(win::StretchBlt(ddc, 0, 0, 2, 2, &sdc, 0, 0, 2, 2, c.rop));
  EXPECT_EQ(Read(*dst), c.expected);
}

// Four kinds times four operations make sixteen tests, each named after its pair.
INSTANTIATE_TEST_SUITE_P(
    Raster, ColourOps,
    ::testing::Combine(::testing::Values(Kind::Xrgb32, Kind::Pal8, Kind::Pal4, Kind::Desktop),
                       ::testing::ValuesIn(kOps)),
    [](const auto& info) { return KindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

// A 1-bit source: 0 bits take the destination's text colour, 1 bits its
// background colour.
TEST(Raster, MonoSourceExpandsThroughTextAndBackgroundColours) {
  struct Case {
    win::DWORD rop;
    Pixels expected;
  };
  // Bits 0 1 / 1 0 with text green and background red give
  // green red / red green.
  const Case cases[] = {
      {win::SRCCOPY, {0x0000FF00, 0x00FF0000, 0x00FF0000, 0x0000FF00}},
      {win::SRCAND, {0x00000000, 0x00120000, 0x00F00000, 0x0000FF00}},
      {win::SRCINVERT, {0x00FFFFFF, 0x00ED3456, 0x000FF0F0, 0x000000FF}},
      {win::BLACKNESS, {0, 0, 0, 0}},
  };
  // The mask and its DC serve all the cases, as they are only read. The destination is built anew
  // each time so that one result does not feed the next.
  auto mask = Mono({"01", "10"});
  DC sdc(mask.get());
  for (const Case& c : cases) {
    auto dst = Colour(2, 2, kDst);
    DC ddc(dst.get());
    ddc.SetTextColor(win::RGB(0, 255, 0));
    // The colours are given to the destination's DC, not the mask's. RGB(255, 0, 0) has to arrive
    // as the pixel 0x00FF0000.
    ddc.SetBkColor(win::RGB(255, 0, 0));
    EXPECT_TRUE(win::StretchBlt(ddc, 0, 0, 2, 2, &sdc, 0, 0, 2, 2, c.rop));
    EXPECT_EQ(Read(*dst), c.expected) << std::hex << c.rop;
  }
}

// With the colours of a new DC (black text, white background) a mask ANDed
// in keeps the destination under 1 bits and blackens it under 0 bits.
TEST(Raster, MaskWithDefaultColoursKeepsOrBlackens) {
  auto dst = Colour(3, 1, {0x00123456, 0x00ABCDEF, 0x00FFFFFF});
  auto mask = Mono({"101"});
  DC ddc(dst.get()), sdc(mask.get());
  // The mask expands to white, black, white. AND with white leaves a pixel as it was, and AND with
  // black gives 0, so the middle one is lost.
  win::StretchBlt(ddc, 0, 0, 3, 1, &sdc, 0, 0, 3, 1, win::SRCAND);
  EXPECT_EQ(Read(*dst), (Pixels{0x00123456, 0x00000000, 0x00FFFFFF}));
}

// The mono expansion at every bit position of a row wider than a byte,
// starting at an odd source column.
TEST(Raster, MonoSourceFromAnOddColumn) {
  auto mask = Mono({"0110100111"});
  auto dst = Filled(8, 1, kMark);
  DC ddc(dst.get()), sdc(mask.get());
  // Columns 1 to 8 hold 1 1 0 1 0 0 1 1. The last of them lies in the second byte, so the transfer
  // has to cross a byte edge in the source but not in step with the destination.
  win::StretchBlt(ddc, 0, 0, 8, 1, &sdc, 1, 0, 8, 1, win::SRCCOPY);
  const std::uint32_t w = 0x00FFFFFF, b = 0;
  EXPECT_EQ(Read(*dst), (Pixels{w, w, b, w, b, b, w, w}));
}

// The nibbles of a 4-bit source starting at an odd column.
TEST(Raster, Pal4SourceFromAnOddColumn) {
  auto src = std::make_unique<Bitmap>(5, 1, PixelFormat::Pal4);
  // Five pixels with indices 0 to 4, the last nibble being unused. Column 1 is the low nibble of
  // the first byte, and columns 2 and 3 are both nibbles of the second.
  const std::uint8_t bytes[3] = {0x01, 0x23, 0x40};
  std::memcpy(src->Scanline(0), bytes, 3);
  auto dst = Filled(3, 1, kMark);
  DC ddc(dst.get()), sdc(src.get());
  win::StretchBlt(ddc, 0, 0, 3, 1, &sdc, 1, 0, 3, 1, win::SRCCOPY);
  // Indices 1, 2, 3 of the default 16-colour palette.
  EXPECT_EQ(Read(*dst), (Pixels{0x00800000, 0x00008000, 0x00808000}));
}

// --- clipping ---

struct ClipCase {
  const char* name;
  // The destination rectangle, then the source rectangle, in the order StretchBlt takes them.
  int x, y, w, h, sx, sy, sw, sh;
  // The 4 x 3 destination afterwards: '.' unchanged, a letter the source
  // pixel a b / c d.
  std::vector<std::string> expected;
  // The rectangle the DC should report as written, as left, top, right, bottom with the last two
  // exclusive. Empty means that no report may come.
  win::IntRect notified;
};

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, WritesOnlyInsideBothBitmaps) {
  const ClipCase& c = GetParam();
  const Pixels src_px = {0x00000001, 0x00000002, 0x00000003, 0x00000004};
  auto src = Colour(2, 2, src_px);
  auto dst = Filled(4, 3, kMark);
  DC ddc(dst.get()), sdc(src.get());
  std::vector<win::IntRect> written;
  // Collects the reports, so that the announced area is checked apart from the pixels themselves.
  ddc.SetOnWrite([&](const win::IntRect& r) { written.push_back(r); });
  // Success is expected even where clipping leaves nothing to write.
  EXPECT_TRUE(win::StretchBlt(ddc, c.x, c.y, c.w, c.h, &sdc, c.sx, c.sy, c.sw, c.sh, win::SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const char e = c.expected[std::size_t(y)][std::size_t(x)];
      // Letters index src_px from 'a', so 'd' stands for the value 4.
      const std::uint32_t want = e == '.' ? kMark : src_px[std::size_t(e - 'a')];
      EXPECT_EQ(At(*dst, x, y), want) << "at " << x << "," << y;
    }
  if (c.notified.Empty()) {
    EXPECT_TRUE(written.empty());
  } else {
    // One transfer makes one report, covering just the clipped area.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], c.notified);
  }
}

// In negative_corner, destination pixel (0, 0) is one step in from (-1, -1) and so takes source
// pixel (1, 1), which is d. In mirrored, x = 2 with width -2 covers columns 0 and 1 in reverse. In
// huge, INT_MIN + 1 + INT_MAX is 0, so the right edge just fails to reach the bitmap. In
// huge_stretch, column 0 lies slightly past the middle of the destination width and so takes
// source column 1; working this out needs products wider than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Raster, Clipping,
    ::testing::Values(
        ClipCase{"inside", 1, 1, 2, 2, 0, 0, 2, 2, {"....", ".ab.", ".cd."}, {1, 1, 3, 3}},
        ClipCase{"negative_corner", -1, -1, 2, 2, 0, 0, 2, 2, {"d...", "....", "...."}, {0, 0, 1, 1}},
        ClipCase{"beyond_corner", 3, 2, 2, 2, 0, 0, 2, 2, {"....", "....", "...a"}, {3, 2, 4, 3}},
        // The source rectangle reaches beyond its bitmap: nothing is
        // written for those pixels.
        ClipCase{"source_larger", 0, 0, 3, 3, 0, 0, 3, 3, {"ab..", "cd..", "...."}, {0, 0, 2, 2}},
        ClipCase{"source_negative", 0, 0, 2, 2, -1, 0, 2, 2, {".a..", ".c..", "...."}, {1, 0, 2, 2}},
        ClipCase{"source_below", 0, 0, 2, 2, 0, 1, 2, 2, {"cd..", "....", "...."}, {0, 0, 2, 1}},
        ClipCase{"wholly_left", -5, 0, 2, 2, 0, 0, 2, 2, {"....", "....", "...."}, {}},
        ClipCase{"wholly_below", 0, 3, 2, 2, 0, 0, 2, 2, {"....", "....", "...."}, {}},
        ClipCase{"source_outside", 0, 0, 2, 2, 2, 0, 2, 2, {"....", "....", "...."}, {}},
        ClipCase{"empty", 1, 1, 0, 2, 0, 0, 0, 2, {"....", "....", "...."}, {}},
        // Inverted rectangles count back from their corner; differing
        // signs mirror, equal signs do not.
        ClipCase{"mirrored", 2, 0, -2, 2, 0, 0, 2, 2, {"ba..", "dc..", "...."}, {0, 0, 2, 2}},
        ClipCase{"both_inverted", 2, 2, -2, -2, 2, 2, -2, -2, {"ab..", "cd..", "...."}, {0, 0, 2, 2}},
        ClipCase{"huge", INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX,
                 {"....", "....", "...."}, {}},
        ClipCase{"huge_stretch", INT_MIN / 2, 0, INT_MAX, 3, 0, 0, 2, 2, {"bbbb", "dddd", "dddd"}, {0, 0, 4, 3}},
        ClipCase{"huge_source", 0, 0, 2, 2, INT_MIN, INT_MIN, 2, 2, {"....", "....", "...."}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns -1 to 1 and rows 1 to 5 are asked for, of which columns 0 and 1 of row 1 exist. A null
// source with zero extents is accepted because the operation never reads one.
TEST(Raster, BlacknessIgnoresTheSourceAndClips) {
  auto dst = Filled(3, 2, kMark);
  DC ddc(dst.get());
  EXPECT_TRUE(win::StretchBlt(ddc, -1, 1, 3, 5, nullptr, 0, 0, 0, 0, win::BLACKNESS));
  EXPECT_EQ(Read(*dst), (Pixels{kMark, kMark, kMark, 0, 0, kMark}));
}

TEST(Raster, RefusesWhatItCannotDo) {
  auto dst = Filled(2, 1, kMark);
  auto src = Filled(2, 1, 1);
  // Nothing is ever selected into none, so it has no surface to read or write.
  DC ddc(dst.get()), sdc(src.get()), none;
  EXPECT_FALSE(win::StretchBlt(ddc, 0, 0, 2, 1, nullptr, 0, 0, 2, 1, win::SRCCOPY));
  EXPECT_FALSE(win::StretchBlt(ddc, 0, 0, 2, 1, &none, 0, 0, 2, 1, win::SRCCOPY));
  EXPECT_FALSE(win::StretchBlt(ddc, 0, 0, 2, 1, &sdc, 0, 0, 2, 1, 0x00EE0086 /* SRCPAINT */));
  EXPECT_FALSE(win::StretchBlt(none, 0, 0, 2, 1, &sdc, 0, 0, 2, 1, win::SRCCOPY));
  // A paletted bitmap can be a source but not a destination.
  Bitmap pal(2, 1, PixelFormat::Pal8);
  DC pdc(&pal);
  EXPECT_FALSE(win::StretchBlt(pdc, 0, 0, 2, 1, &sdc, 0, 0, 2, 1, win::SRCCOPY));
  // The refused calls aimed at dst must leave its pixels alone.
  EXPECT_EQ(Read(*dst), (Pixels{kMark, kMark}));
}

// A bitmap copied onto itself where the rectangles overlap reads the
// source as it was before the copy.
TEST(Raster, OverlappingCopyOntoItself) {
  auto b = Colour(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  DC dc(b.get());
  // An in-place copy from left to right would smear the first pixel into 1 1 1 1; the right result
  // is 1 1 2 3.
  win::StretchBlt(dc, 1, 0, 3, 2, &dc, 0, 0, 3, 2, win::SRCCOPY);
  EXPECT_EQ(Read(*b), (Pixels{1, 1, 2, 3, 5, 5, 6, 7}));
  // Here the source is row 1 and the target row 0 of the same bitmap. Columns 1 to 3 hold 5, 6, 7
  // after the first copy and are XORed into 1, 1, 2.
  win::StretchBlt(dc, 0, 0, 3, 1, &dc, 1, 1, 3, 1, win::SRCINVERT);
  EXPECT_EQ(Read(*b), (Pixels{1 ^ 5, 1 ^ 6, 2 ^ 7, 3, 5, 5, 6, 7}));
}

// --- stretching ---

TEST(Raster, StretchEnlargesByNearestNeighbour) {
  auto src = Colour(2, 2, {1, 2, 3, 4});
  auto dst = Filled(4, 4, kMark);
  DC ddc(dst.get()), sdc(src.get());
  // A destination pixel's centre picks its source pixel. Column 1 maps to 1.5 * 2 / 4 = 0.75, so
  // source column 0; column 2 maps to 1.25, so column 1.
  win::StretchBlt(ddc, 0, 0, 4, 4, &sdc, 0, 0, 2, 2, win::SRCCOPY);
  EXPECT_EQ(Read(*dst), (Pixels{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

TEST(Raster, StretchShrinksFromPixelCentres) {
  auto src = Colour(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  auto dst = Filled(2, 2, kMark);
  DC ddc(dst.get()), sdc(src.get());
  // Centres 0.5 and 1.5 scale by 2 to 1 and 3, so the pixels at columns and rows 1 and 3 are
  // taken: 6, 8, 14, 16.
  win::StretchBlt(ddc, 0, 0, 2, 2, &sdc, 0, 0, 4, 4, win::SRCCOPY);
  EXPECT_EQ(Read(*dst), (Pixels{6, 8, 14, 16}));
}

TEST(Raster, StretchWritesNothingWhereTheSourceRectangleLeavesTheBitmap) {
  auto src = Colour(2, 2, {1, 2, 3, 4});
  auto dst = Filled(2, 2, kMark);
  DC ddc(dst.get()), sdc(src.get());
  std::vector<win::IntRect> written;
  ddc.SetOnWrite([&](const win::IntRect& r) { written.push_back(r); });
  // Destination pixel centres map to source pixels 1 and 3; only 1 exists.
  win::StretchBlt(ddc, 0, 0, 2, 2, &sdc, 0, 0, 4, 4, win::SRCCOPY);
  EXPECT_EQ(Read(*dst), (Pixels{4, kMark, kMark, kMark}));
  ASSERT_EQ(written.size(), 1u);
  // The report shrinks to the pixel that had a source, not the whole destination rectangle.
  EXPECT_EQ(written[0], (win::IntRect{0, 0, 1, 1}));
}

TEST(Raster, StretchOfAMaskAndOfAPalettedPicture) {
  auto mask = Mono({"10"});
  auto dst = Filled(4, 1, 0x00123456);
  DC ddc(dst.get()), mdc(mask.get());
  // Each mask bit covers two pixels, so the first two are kept and the last two turn black.
  win::StretchBlt(ddc, 0, 0, 4, 1, &mdc, 0, 0, 2, 1, win::SRCAND);
  EXPECT_EQ(Read(*dst), (Pixels{0x00123456, 0x00123456, 0, 0}));

  auto pic = SourceOf(Kind::Pal8);
  DC pdc(pic.get());
  auto out = Filled(1, 1, kMark);
  DC odc(out.get());
  // The single centre maps to 0.5 * 2 = 1 both ways, which picks the bottom right pixel. Its
  // colour must come through the palette.
  win::StretchBlt(odc, 0, 0, 1, 1, &pdc, 0, 0, 2, 2, win::SRCCOPY);
  EXPECT_EQ(Read(*out), (Pixels{kSrc[3]}));
}

// --- monochrome destinations ---

TEST(Raster, ColourOntoMonoComparesWithTheSourceBackgroundColour) {
  auto src = Colour(4, 1, {0x00FF0000, 0x00FFFFFF, 0x00FF0000, 0x00000000});
  auto dst = Mono({"0000"});
  DC ddc(dst.get()), sdc(src.get());
  // The destination's colours play no part.
  ddc.SetBkColor(win::RGB(0, 0, 0));
  // A source pixel equal to this colour gives a 1 bit, any other a 0 bit, so the two red pixels
  // are set.
  sdc.SetBkColor(win::RGB(255, 0, 0));
  win::StretchBlt(ddc, 0, 0, 4, 1, &sdc, 0, 0, 4, 1, win::SRCCOPY);
  EXPECT_EQ(MonoRow(*dst, 0), "1010");
  // The same DC is used again, so the new colour has to take effect at once. The copy must also
  // clear the bits set before.
  sdc.SetBkColor(win::RGB(255, 255, 255));
  win::StretchBlt(ddc, 0, 0, 4, 1, &sdc, 0, 0, 4, 1, win::SRCCOPY);
  EXPECT_EQ(MonoRow(*dst, 0), "0100");
}

TEST(Raster, MonoOntoMonoCombinesBits) {
  struct Case {
    win::DWORD rop;
    const char* expected;
  };
  // The bits 0101 and 0011 meet in all four combinations, so each expected string is the
  // operation's truth table.
  const Case cases[] = {{win::SRCCOPY, "0011"}, {win::SRCAND, "0001"}, {win::SRCINVERT, "0110"},
                        {win::BLACKNESS, "0000"}};
  auto src = Mono({"0011"});
  DC sdc(src.get());
  for (const Case& c : cases) {
    auto dst = Mono({"0101"});
    DC ddc(dst.get());
    // The DC's colours play no part between two monochrome bitmaps.
    ddc.SetTextColor(win::RGB(255, 255, 255));
    // With text and background both white, a transfer that expanded the source through them could
    // not tell its bits apart.
    ddc.SetBkColor(win::RGB(255, 255, 255));
    win::StretchBlt(ddc, 0, 0, 4, 1, &sdc, 0, 0, 4, 1, c.rop);
    EXPECT_EQ(MonoRow(*dst, 0), c.expected) << std::hex << c.rop;
  }
}

TEST(Raster, MonoDestinationClipsAtTheByteEdges) {
  auto src = Mono({"1111111111"});
  auto dst = Mono({"0000000000", "0000000000"});
  DC ddc(dst.get()), sdc(src.get());
  // Columns 6 to 11 are cut to 6 to 9, which touches two bits in each of two bytes. The other bits
  // of those bytes must survive, and so must row 0.
  win::StretchBlt(ddc, 6, 1, 6, 3, &sdc, 0, 0, 6, 3, win::SRCCOPY);
  EXPECT_EQ(MonoRow(*dst, 0), "0000000000");
  EXPECT_EQ(MonoRow(*dst, 1), "0000001111");
}

// --- the cached expansion of paletted pictures ---

TEST(Raster, ExpansionFollowsChangedPalette) {
  auto pic = SourceOf(Kind::Pal8);
  const Bitmap* e = pic->Expanded();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Read(*e), kSrc);
  // The same pointer comes back, which shows that the expansion was not rebuilt elsewhere.
  EXPECT_EQ(pic->Expanded(), e);  // kept while nothing changes
  pic->Palette()[7] = Quad(0x00010203);
  // The palette is edited in place, so this call is what makes the next Expanded rebuild. Index 7
  // belongs to the first pixel.
  pic->Changed();
  EXPECT_EQ(Read(*pic->Expanded())[0], 0x00010203u);
  auto colour = Filled(1, 1, 0);
  // A 32-bit bitmap serves as its own expansion. A monochrome one has none, since its colours come
  // from the destination's DC.
  EXPECT_EQ(colour->Expanded(), colour.get());
  EXPECT_EQ(Mono({"1"})->Expanded(), nullptr);
}

// --- device surfaces ---

// A device that records what the transfer asks of it.
class RecordingDevice : public win::DeviceSurface {
 public:
  explicit RecordingDevice(int w, int h) : m_pixels(Filled(w, h, kMark)) {}
  int Width() const override { return m_pixels->Width(); }
  int Height() const override { return m_pixels->Height(); }
  // The buffer starts at r's top left corner, and stride counts pixels, not bytes. r is used
  // unclipped, so it must lie inside the device.
  void Read(const win::IntRect& r, std::uint32_t* dst, int stride) override {
    reads.push_back(r);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) dst[(y - r.top) * stride + (x - r.left)] = At(*m_pixels, x, y);
  }
  void Write(const win::IntRect& r, const std::uint32_t* src, int stride) override {
    writes.push_back(r);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) At(*m_pixels, x, y) = src[(y - r.top) * stride + (x - r.left)];
  }
  // Lets a test set or inspect pixels without adding to the recorded calls.
  Bitmap& Pixels() { return *m_pixels; }
  std::vector<win::IntRect> reads, writes;

 private:
  std::unique_ptr<Bitmap> m_pixels;
};

TEST(Raster, DeviceDestinationIsStagedThroughTheClippedRectangle) {
  RecordingDevice dev(3, 2);
  auto src = Colour(2, 2, {1, 2, 3, 4});
  DC ddc(&dev), sdc(src.get());
  // Of the rectangle at (2, -1) just pixel (2, 0) is on the device. It lies one row down in the
  // source, so it takes the value 3.
  win::StretchBlt(ddc, 2, -1, 2, 2, &sdc, 0, 0, 2, 2, win::SRCCOPY);
  // A copy replaces the rectangle: no read of the device.
  EXPECT_TRUE(dev.reads.empty());
  ASSERT_EQ(dev.writes.size(), 1u);
  EXPECT_EQ(dev.writes[0], (win::IntRect{2, 0, 3, 1}));
  EXPECT_EQ(Read(dev.Pixels()), (Pixels{kMark, kMark, 3, kMark, kMark, kMark}));

  // Cleared so that the second transfer's calls are counted alone.
  dev.reads.clear();
  dev.writes.clear();
  // XOR needs the old pixels, so the device is read once and written once, over the same
  // rectangle. Pixel (2, 0) lies outside it and keeps its 3.
  win::StretchBlt(ddc, 0, 0, 2, 2, &sdc, 0, 0, 2, 2, win::SRCINVERT);
  ASSERT_EQ(dev.reads.size(), 1u);
  EXPECT_EQ(dev.reads[0], (win::IntRect{0, 0, 2, 2}));
  EXPECT_EQ(dev.writes, dev.reads);
  EXPECT_EQ(Read(dev.Pixels()), (Pixels{kMark ^ 1, kMark ^ 2, 3, kMark ^ 3, kMark ^ 4, kMark}));
}

TEST(Raster, DeviceOntoItselfReadsBeforeItWrites) {
  RecordingDevice dev(3, 1);
  At(dev.Pixels(), 0, 0) = 1;
  At(dev.Pixels(), 1, 0) = 2;
  DC dc(&dev);
  // Writing pixel by pixel would copy the fresh 1 onward and give 1 1 1 instead of 1 1 2.
  win::StretchBlt(dc, 1, 0, 2, 1, &dc, 0, 0, 2, 1, win::SRCCOPY);
  EXPECT_EQ(Read(dev.Pixels()), (Pixels{1, 1, 2}));
}

// The desktop DC over the headless backend's memory desktop.
class DesktopDC : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<backend::HeadlessBackend>(4, 3);
    // Taken before the move, which leaves b null. Install receives the ownership, so the pointer
    // is for use until TearDown.
    m_backend = b.get();
    backend::Install(std::move(b));
  }
  void TearDown() override { backend::Uninstall(); }
  backend::HeadlessBackend* m_backend = nullptr;
};

TEST_F(DesktopDC, MetricsAreTheScreensSize) {
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CXSCREEN), 4);
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CYSCREEN), 3);
}

TEST_F(DesktopDC, DrawsOnAndReadsFromTheDesktop) {
  Bitmap& desk = m_backend->DesktopPixels();
  // Gives every desktop pixel its own value, 0x100 times its position: (3, 2) holds 0xB00.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) At(desk, x, y) = std::uint32_t(0x100 * (y * 4 + x));
  DC* dc = win::GetDC(win::GetDesktopWindow());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(win::DesktopDCsHeld(), 1);
  EXPECT_EQ(dc->Width(), 4);

  // A sprite's mask and picture, half off the top left corner.
  auto mask = Mono({"10", "00"});
  auto pic = Colour(2, 2, {0, 0x00000001, 0x00000002, 0x00000003});
  DC mdc(mask.get()), pdc(pic.get());
  // The mask goes first: its 0 bits blacken the sprite's place, and the XOR then puts the picture
  // there. In the other order the mask would wipe the picture. Just source pixel (1, 1) lands on
  // the desktop, so (0, 0) becomes 3.
  win::StretchBlt(*dc, -1, -1, 2, 2, &mdc, 0, 0, 2, 2, win::SRCAND);
  win::StretchBlt(*dc, -1, -1, 2, 2, &pdc, 0, 0, 2, 2, win::SRCINVERT);
  EXPECT_EQ(At(desk, 0, 0), 3u);
  EXPECT_EQ(At(desk, 1, 0), 0x100u);

  // Reading the desktop back into a bitmap, partly beyond its edge.
  auto grab = Filled(2, 2, kMark);
  DC gdc(grab.get());
  // Only (3, 2) exists on the desktop; the other three pixels of grab stay marked.
  win::StretchBlt(gdc, 0, 0, 2, 2, dc, 3, 2, 2, 2, win::SRCCOPY);
  EXPECT_EQ(Read(*grab), (Pixels{0xB00, kMark, kMark, kMark}));

  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), dc), 1);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  EXPECT_EQ(m_backend->DesktopReleases(), 1);
}

TEST_F(DesktopDC, ReleasesOnlyWhatItGaveOut) {
  DC stranger;
  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), &stranger), 0);
  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), nullptr), 0);
  DC* a = win::GetDC(win::GetDesktopWindow());
  DC* b = win::GetDC(win::GetDesktopWindow());
  EXPECT_EQ(win::DesktopDCsHeld(), 2);
  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), a), 1);
  // Tried while b is still held, so the refusal concerns this DC and not an empty list.
  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), a), 0);
  EXPECT_EQ(win::ReleaseDC(win::GetDesktopWindow(), b), 1);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
  // Refused releases are not counted, so the total is two.
  EXPECT_EQ(m_backend->DesktopReleases(), 2);
}

// --- damage ---

// The row comparison finds the first and last difference wherever it is,
// also inside and across the blocks it scans by.
TEST(RasterDamage, RowDifferencesAtEveryPlace) {
  for (int n = 0; n <= 70; ++n) {
    std::vector<std::uint32_t> a(std::size_t(n), 7), b(std::size_t(n), 7);
    EXPECT_EQ(win::raster::FirstDiff(a.data(), b.data(), n), n);
    EXPECT_EQ(win::raster::LastDiff(a.data(), b.data(), n), -1);
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) {
        std::vector<std::uint32_t> c = a;
        c[std::size_t(i)] ^= 0x100;
        c[std::size_t(j)] ^= 0x80000000u;
        ASSERT_EQ(win::raster::FirstDiff(a.data(), c.data(), n), i) << n << " " << i << " " << j;
        ASSERT_EQ(win::raster::LastDiff(a.data(), c.data(), n), j) << n << " " << i << " " << j;
      }
  }
}

struct ListCase {
  const char* name;
  std::vector<win::IntRect> added;
  std::vector<win::IntRect> kept;  // in any order
};

class RectListing : public ::testing::TestWithParam<ListCase> {};

TEST_P(RectListing, MergesOnlyWhereItCostsNoPixels) {
  const ListCase& c = GetParam();
  win::RectList list;
  for (const auto& r : c.added) list.Add(r);
  std::vector<win::IntRect> kept(list.begin(), list.end());
  ASSERT_EQ(kept.size(), c.kept.size()) << c.name;
  for (const auto& want : c.kept)
    EXPECT_NE(std::find(kept.begin(), kept.end(), want), kept.end()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Raster, RectListing,
    ::testing::Values(
        ListCase{"empty_adds_nothing", {{3, 3, 3, 9}, {1, 1, 0, 5}}, {}},
        ListCase{"inside_is_dropped", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
        ListCase{"covering_replaces", {{2, 2, 4, 4}, {5, 5, 6, 6}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        // A picture's old and new places, one pixel apart: one rectangle.
        ListCase{"moved_by_one", {{10, 10, 40, 30}, {11, 11, 41, 31}}, {{10, 10, 41, 31}}},
        ListCase{"apart", {{0, 0, 4, 4}, {20, 20, 24, 24}}, {{0, 0, 4, 4}, {20, 20, 24, 24}}},
        // Their bounds would hold more than both: kept as they are.
        ListCase{"diagonal_neighbours", {{0, 0, 4, 4}, {4, 4, 8, 8}}, {{0, 0, 4, 4}, {4, 4, 8, 8}}},
        // Side by side, the bounds are exactly both.
        ListCase{"side_by_side", {{0, 0, 4, 4}, {4, 0, 8, 4}}, {{0, 0, 8, 4}}},
        // A merge that makes a rectangle swallow a third one.
        ListCase{"chain", {{0, 0, 4, 4}, {0, 8, 4, 12}, {0, 3, 4, 9}}, {{0, 0, 4, 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterDamage, RectListPastItsRoomMergesTheClosest) {
  win::RectList list;
  for (int i = 0; i < win::RectList::kCapacity; ++i) list.Add({i * 10, 0, i * 10 + 2, 2});
  ASSERT_EQ(list.Size(), win::RectList::kCapacity);
  list.Add({151, 0, 153, 2});  // next to the last one
  EXPECT_EQ(list.Size(), win::RectList::kCapacity);
  std::vector<win::IntRect> kept(list.begin(), list.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), win::IntRect{150, 0, 153, 2}), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), win::IntRect{0, 0, 2, 2}), kept.end());
}

// The bounds of the pixels that differ between two 32-bit bitmaps.
win::IntRect DiffBounds(const Pixels& a, const Pixels& b, int w) {
  win::IntRect r;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      const int x = int(i) % w, y = int(i) / w;
      r = win::Bounds(r, win::IntRect{x, y, x + 1, y + 1});
    }
  return r;
}

struct ChangeCase {
  const char* name;
  win::DWORD rop;
  Pixels dst;  // 4 x 2
  Pixels src;  // 4 x 2 colour, or empty for a monochrome source "0110" / "1001"
  int x, y, w, h, sw, sh;
};

class ChangeTracking : public ::testing::TestWithParam<ChangeCase> {};

// Onto a presented bitmap a transfer gives the same pixels as onto any
// other, and records exactly the bounds of the pixels it changed.
TEST_P(ChangeTracking, RecordsTheBoundsOfWhatChanged) {
  const ChangeCase& c = GetParam();
  std::unique_ptr<Bitmap> src = c.src.empty() ? Mono({"0110", "1001"}) : Colour(4, 2, c.src);
  auto plain = Colour(4, 2, c.dst);
  auto presented = Colour(4, 2, c.dst);
  presented->TrackChanges();
  DC sdc(src.get()), pdc(plain.get()), tdc(presented.get());
  for (DC* d : {&pdc, &tdc}) {
    d->SetTextColor(win::RGB(0, 0, 0x40));
    d->SetBkColor(win::RGB(0xFF, 0xFF, 0xFF));
    win::StretchBlt(*d, c.x, c.y, c.w, c.h, &sdc, 0, 0, c.sw, c.sh, c.rop);
  }
  EXPECT_EQ(Read(*presented), Read(*plain)) << c.name;
  const win::IntRect want = DiffBounds(c.dst, Read(*plain), 4);
  std::vector<win::IntRect> got(presented->Changes().begin(), presented->Changes().end());
  EXPECT_EQ(got, want.Empty() ? std::vector<win::IntRect>{} : std::vector<win::IntRect>{want}) << c.name;
}

const Pixels kRow = {1, 2, 3, 4, 5, 6, 7, 8};

INSTANTIATE_TEST_SUITE_P(
    Raster, ChangeTracking,
    ::testing::Values(
        ChangeCase{"copy_of_the_same", win::SRCCOPY, kRow, kRow, 0, 0, 4, 2, 4, 2},
        ChangeCase{"copy_one_pixel_differs", win::SRCCOPY, kRow, {1, 2, 3, 4, 5, 9, 7, 8}, 0, 0, 4, 2, 4, 2},
        ChangeCase{"copy_two_corners", win::SRCCOPY, kRow, {9, 2, 3, 4, 5, 6, 7, 9}, 0, 0, 4, 2, 4, 2},
        ChangeCase{"and_keeps_what_it_masks", win::SRCAND, kRow, {~0u, ~0u, 2, ~0u, ~0u, ~0u, ~0u, ~0u},
                   0, 0, 4, 2, 4, 2},
        ChangeCase{"xor_with_zero", win::SRCINVERT, kRow, Pixels(8, 0), 0, 0, 4, 2, 4, 2},
        ChangeCase{"xor_changes_all", win::SRCINVERT, kRow, Pixels(8, 0x10), 0, 0, 4, 2, 4, 2},
        ChangeCase{"blackness_on_black", win::BLACKNESS, {0, 0, 0, 0, 0, 0, 0, 5}, Pixels(8, 1), 0, 0, 3, 2, 4,
                   2},
        ChangeCase{"blackness_partly", win::BLACKNESS, {0, 0, 0, 0, 0, 3, 0, 5}, Pixels(8, 1), 0, 0, 4, 2, 4, 2},
        // Monochrome: 0 bits become the text colour, 1 bits the background.
        ChangeCase{"mono_expansion", win::SRCCOPY, {0x40, 0xFFFFFF, 0xFFFFFF, 0x40, 0xFFFFFF, 0x40, 0x40, 1}, {},
                   0, 0, 4, 2, 4, 2},
        ChangeCase{"stretched", win::SRCCOPY, {1, 1, 2, 2, 1, 1, 2, 2}, kRow, 0, 0, 4, 2, 2, 1},
        ChangeCase{"clipped_at_the_edge", win::SRCCOPY, kRow, Pixels(8, 9), 2, 1, 4, 2, 4, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy onto a presented bitmap, repeated: only what was drawn in the
// source since is copied again, unless the target was written meanwhile.
struct RecopyCase {
  const char* name;
  std::function<void(Bitmap& src, DC& sdc, DC& tdc)> between;
  win::IntRect first, second;  // destination rectangles of the two copies
  int dx, dy;                  // source = destination + (dx, dy)
  std::vector<win::IntRect> written;  // by the second copy
};

class Recopy : public ::testing::TestWithParam<RecopyCase> {};

TEST_P(Recopy, CopiesOnlyWhatWasDrawnSince) {
  const RecopyCase& c = GetParam();
  Pixels px;
  for (int i = 0; i < 48; ++i) px.push_back(std::uint32_t(0x010000 * (i + 1)));
  auto src = Colour(8, 6, px);
  auto target = Filled(8, 6, kMark);
  target->TrackChanges();
  DC sdc(src.get()), tdc(target.get());
  auto copy = [&](const win::IntRect& r) {
    win::StretchBlt(tdc, r.left, r.top, r.Width(), r.Height(), &sdc, r.left + c.dx, r.top + c.dy, r.Width(),
                    r.Height(), win::SRCCOPY);
  };
  copy(c.first);
  c.between(*src, sdc, tdc);
  const Pixels before = Read(*target);
  std::vector<win::IntRect> written;
  tdc.SetOnWrite([&](const win::IntRect& r) { written.push_back(r); });
  copy(c.second);
  EXPECT_EQ(written, c.written) << c.name;
  // The same pixels as a whole copy onto what the target held.
  auto reference = Colour(8, 6, before);
  DC rdc(reference.get());
  win::StretchBlt(rdc, c.second.left, c.second.top, c.second.Width(), c.second.Height(), &sdc,
                  c.second.left + c.dx, c.second.top + c.dy, c.second.Width(), c.second.Height(), win::SRCCOPY);
  EXPECT_EQ(Read(*target), Read(*reference)) << c.name;
}

void Nothing(Bitmap&, DC&, DC&) {}
void BlackOut(DC& dc, int x, int y, int w, int h) { win::StretchBlt(dc, x, y, w, h, nullptr, 0, 0, 0, 0, win::BLACKNESS); }

const win::IntRect kAll{0, 0, 8, 6};

INSTANTIATE_TEST_SUITE_P(
    Raster, Recopy,
    ::testing::Values(
        RecopyCase{"nothing_drawn", Nothing, kAll, kAll, 0, 0, {}},
        RecopyCase{"drawn_once", [](Bitmap&, DC& s, DC&) { BlackOut(s, 2, 2, 2, 2); }, kAll, kAll, 0, 0,
                   {{2, 2, 4, 4}}},
        RecopyCase{"drawn_twice_apart",
                   [](Bitmap&, DC& s, DC&) {
                     BlackOut(s, 0, 0, 1, 1);
                     BlackOut(s, 7, 5, 1, 1);
                   },
                   kAll, kAll, 0, 0, {{0, 0, 1, 1}, {7, 5, 8, 6}}},
        // Drawn partly outside what the copy covers: only the part inside.
        RecopyCase{"drawn_over_the_edge", [](Bitmap&, DC& s, DC&) { BlackOut(s, 3, 0, 5, 1); }, kAll,
                   {0, 0, 5, 6}, 0, 0, {{3, 0, 5, 1}}},
        RecopyCase{"target_written_meanwhile", [](Bitmap&, DC&, DC& t) { BlackOut(t, 0, 0, 1, 1); }, kAll, kAll,
                   0, 0, {kAll}},
        RecopyCase{"wider_than_before", [](Bitmap&, DC& s, DC&) { BlackOut(s, 1, 1, 1, 1); }, {0, 0, 4, 6}, kAll,
                   0, 0, {kAll}},
        RecopyCase{"moved_alike", [](Bitmap&, DC& s, DC&) { BlackOut(s, 0, 0, 1, 1); }, {2, 1, 6, 5},
                   {2, 1, 6, 5}, -2, -1, {{2, 1, 3, 2}}},
        RecopyCase{"written_directly_and_announced",
                   [](Bitmap& b, DC&, DC&) {
                     At(b, 5, 5) = 1;
                     b.Changed();
                   },
                   kAll, kAll, 0, 0, {kAll}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture copied into a bitmap that is then copied whole onto a
// presented one, and copied again to the same place after something was
// drawn there: what the picture covers again is not copied on, unless the
// presented bitmap may not show it.
struct RefillCase {
  const char* name;
  std::function<void(DC& src, DC& pic, DC& target)> before_copy, between;
  int refill_x;  // the first fill is at (2, 1)
  std::vector<win::IntRect> written;  // by the second copy onto the target
  // The refill comes from a new picture of other pixels, made after the
  // first one is freed (perhaps at its address).
  bool new_picture = false;
};

class Refill : public ::testing::TestWithParam<RefillCase> {};

TEST_P(Refill, CopiesOnlyWhatThePictureDoesNotRestore) {
  const RefillCase& c = GetParam();
  Pixels px;
  for (int i = 0; i < 12; ++i) px.push_back(std::uint32_t(0x010203 * (i + 1)));
  auto pic = Colour(4, 3, px);
  auto src = Filled(8, 6, 0x0F0F0F);
  auto target = Filled(8, 6, kMark);
  target->TrackChanges();
  DC pdc(pic.get()), sdc(src.get()), tdc(target.get());
  auto fill = [&](int x) { win::StretchBlt(sdc, x, 1, 4, 3, &pdc, 0, 0, 4, 3, win::SRCCOPY); };
  auto copy = [&] { win::StretchBlt(tdc, 0, 0, 8, 6, &sdc, 0, 0, 8, 6, win::SRCCOPY); };
  fill(2);
  c.before_copy(sdc, pdc, tdc);
  copy();
  c.between(sdc, pdc, tdc);
  if (c.new_picture) {
    pic.reset();
    Pixels other;
    for (int i = 0; i < 12; ++i) other.push_back(std::uint32_t(0x030201 * (i + 1)));
    pic = Colour(4, 3, other);
    pdc.Select(pic.get());
  }
  fill(c.refill_x);
  std::vector<win::IntRect> written;
  tdc.SetOnWrite([&](const win::IntRect& r) { written.push_back(r); });
  copy();
  EXPECT_EQ(written, c.written) << c.name;
  EXPECT_EQ(Read(*target), Read(*src)) << c.name;
}

void NothingYet(DC&, DC&, DC&) {}
void BlackOutPicture(DC& s, DC&, DC&) { BlackOut(s, 2, 1, 4, 3); }

INSTANTIATE_TEST_SUITE_P(
    RasterDamage, Refill,
    ::testing::Values(
        RefillCase{"blacked_out_and_refilled", NothingYet, BlackOutPicture, 2, {}},
        RefillCase{"refilled_elsewhere", NothingYet, BlackOutPicture, 3, {{2, 1, 7, 4}}},
        RefillCase{"picture_drawn_meanwhile", NothingYet,
                   [](DC& s, DC& p, DC& t) {
                     BlackOutPicture(s, p, t);
                     BlackOut(p, 0, 0, 1, 1);
                   },
                   2, {{2, 1, 6, 4}}},
        RefillCase{"drawn_beyond_the_picture", NothingYet, [](DC& s, DC&, DC&) { BlackOut(s, 1, 1, 5, 3); }, 2,
                   {{1, 1, 6, 4}}},
        // The target took a pixel the picture does not hold: the refill
        // changes what it must show.
        RefillCase{"drawn_before_the_first_copy", [](DC& s, DC&, DC&) { BlackOut(s, 3, 2, 1, 1); },
                   BlackOutPicture, 2, {{2, 1, 6, 4}}},
        RefillCase{"target_written_meanwhile", NothingYet,
                   [](DC& s, DC& p, DC& t) {
                     BlackOutPicture(s, p, t);
                     BlackOut(t, 0, 0, 1, 1);
                   },
                   2, {kAll}},
        RefillCase{"new_picture", NothingYet, BlackOutPicture, 2, {{2, 1, 6, 4}}, true},
        // The target took part of the black-out before the refill.
        RefillCase{"black_out_copied_meanwhile", NothingYet,
                   [](DC& s, DC& p, DC& t) {
                     BlackOutPicture(s, p, t);
                     win::StretchBlt(t, 0, 0, 4, 6, &s, 0, 0, 4, 6, win::SRCCOPY);
                   },
                   2, {{2, 1, 6, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy at another offset, or from another source in between, copies all.
TEST(RasterDamage, AnotherOffsetOrSourceCopiesAll) {
  auto src = Filled(8, 6, 0x123456);
  auto other = Filled(8, 6, 0x654321);
  auto target = Filled(8, 6, kMark);
  target->TrackChanges();
  DC sdc(src.get()), odc(other.get()), tdc(target.get());
  std::vector<win::IntRect> written;
  tdc.SetOnWrite([&](const win::IntRect& r) { written.push_back(r); });
  win::StretchBlt(tdc, 0, 0, 4, 4, &sdc, 0, 0, 4, 4, win::SRCCOPY);
  win::StretchBlt(tdc, 0, 0, 4, 4, &sdc, 1, 0, 4, 4, win::SRCCOPY);
  win::StretchBlt(tdc, 0, 0, 4, 4, &odc, 0, 0, 4, 4, win::SRCCOPY);
  win::StretchBlt(tdc, 0, 0, 4, 4, &sdc, 0, 0, 4, 4, win::SRCCOPY);
  EXPECT_EQ(written, (std::vector<win::IntRect>(4, {0, 0, 4, 4})));
  EXPECT_EQ(Read(*target)[0], 0x123456u);
}

// The record names its target by number, not by address alone: a new
// target, likely made where the old one was and written as often, gets
// the whole copy.
TEST(RasterDamage, ANewTargetGetsTheWholeCopy) {
  auto src = Filled(4, 4, 0x123456);
  DC sdc(src.get());
  for (int round = 0; round < 3; ++round) {
    auto target = Filled(4, 4, kMark);
    target->TrackChanges();
    DC tdc(target.get());
    BlackOut(tdc, 0, 0, 4, 4);
    win::StretchBlt(tdc, 0, 0, 4, 4, &sdc, 0, 0, 4, 4, win::SRCCOPY);
    EXPECT_EQ(Read(*target), Pixels(16, 0x123456)) << round;
  }
}

}  // namespace
