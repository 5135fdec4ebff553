// The bitmap-file reader: files of every kind made here, read back pixel
// for pixel; a corpus of broken files and of things that are no files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/bmp.h"
#include "platform/win/exceptions.h"
#include "platform/win/gdi.h"
#include "platform/vcl/graphics.h"
#include "support/alloc_count.h"
#include "support/environment.h"

namespace {

using win::Bitmap;
using win::PixelFormat;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// Builds bitmap files byte by byte, gives them to the win::ReadBmp functions and judges the
// picture or the error that comes back. A Layout describes a file, Pack makes its rows and Build
// its bytes; Shown draws any resulting format onto 32 bits so that pictures can be compared, and
// MessageOf turns an exception into its text. Three tables drive the parameterised tests: valid
// files, broken ones, and files whose headers or lengths are out of proportion to their data. The
// last group also measures peak memory, so each file must be written before the counter's baseline
// is taken.
const std::string kInvalid = "Bitmap image is not valid";

// Little-endian, as the file format stores numbers. The buffer grows when the field lies past its
// end, so writing at b.size() appends.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

struct Colour {
  std::uint8_t r, g, b;
};

// What goes into a file, field by field, so that any field can be wrong.
struct Layout {
  std::uint32_t header = 40;  // 12: OS/2 1.x; 16 to 64 (but 40, 52, 56): OS/2 2.x
  // A negative height means that the rows are stored top-down.
  std::int32_t width = 3, height = 2;
  std::uint16_t bpp = 24;
  std::uint32_t compression = 0;
  // Only the header's count. The table written is the palette vector whatever its length, so the
  // two can be made to disagree.
  std::uint32_t clr_used = 0;
  std::uint32_t size_image = 0;
  std::vector<Colour> palette;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, or in a V2+ header
  Bytes pixels;                      // the pixel data as stored
  // Unset, Build writes the true position of the pixels; set, it writes this value and leaves the
  // pixels where they are.
  std::optional<std::uint32_t> off_bits;
  std::size_t gap = 0;  // bytes between the colour table and the pixels
};

// Lays the parts out in file order: file header, info header, loose masks, colour table, gap,
// pixels. Rgb24, for example, gives 14 + 40 bytes of headers and two rows of 12 bytes, 78 in all.
Bytes Build(const Layout& s) {
  Bytes b(14 + s.header, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, s.header);
  // The 12-byte header has 16-bit sides and ends after the bit count, so compression, colour count
  // and masks of the layout are not written.
  if (s.header == 12) {
    Put16(b, 18, std::uint32_t(s.width));
    Put16(b, 20, std::uint32_t(s.height));
    Put16(b, 22, 1);
    Put16(b, 24, s.bpp);
  } else {
    // Drops a field that does not fit inside the declared header. With a 16-byte header the
    // compression at offset 30 is already outside; writing it would grow the buffer and push the
    // colour table away from its place.
    auto field = [&](std::size_t at, std::uint32_t v, bool wide) {
      if (at + (wide ? 4 : 2) <= 14 + s.header) wide ? Put32(b, at, v) : Put16(b, at, v);
    };
    field(18, std::uint32_t(s.width), true);
    field(22, std::uint32_t(s.height), true);
    field(26, 1, false);
    field(28, s.bpp, false);
    field(30, s.compression, true);
    field(34, s.size_image, true);
    field(46, s.clr_used, true);
    // Headers from 52 bytes on hold the masks themselves, starting at offset 54; masks that do not
    // fit the header are left out.
    if (s.header >= 52)
      for (std::size_t i = 0; i < s.masks.size() && 54 + 4 * i + 4 <= 14 + s.header; ++i)
        Put32(b, 54 + 4 * i, s.masks[i]);
  }
  // With a shorter header the masks follow it directly, so this must run before the colour table
  // is appended.
  if (s.header < 52)
    for (std::uint32_t m : s.masks) Put32(b, b.size(), m);
  // Entries are stored blue first, with a fourth byte except after the 12-byte header, whose table
  // consists of triples.
  for (const Colour& c : s.palette) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    if (s.header != 12) b.push_back(0);
  }
  // The filler is not zero, so a reader that ignores the offset shows wrong colours instead of a
  // plausible black.
  b.resize(b.size() + s.gap, 0xEE);
  // Must come before the pixels are appended, while b.size() is still their position.
  Put32(b, 10, s.off_bits.value_or(std::uint32_t(b.size())));
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  Put32(b, 2, std::uint32_t(b.size()));
  return b;
}

// Rows as stored, each padded to 32 bits; values are indices, or for 16
// and 32 bits the stored word, for 24 bits 0x00RRGGBB.
Bytes Pack(int bpp, const std::vector<std::vector<std::uint32_t>>& rows) {
  Bytes out;
  for (const auto& row : rows) {
    Bytes r;
    if (bpp < 8) {
      r.assign((row.size() * std::size_t(bpp) + 7) / 8, 0);
      for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t bit = x * std::size_t(bpp);
        // The leftmost pixel takes the highest bits. At 4 bits the row 3, 1, 2 becomes 0x31 0x20,
        // then two zero bytes of padding.
        r[bit / 8] |= std::uint8_t(row[x] << (8 - bpp - bit % 8));
      }
    } else {
      // Lowest byte first, so a 24-bit value 0x00RRGGBB ends up as blue, green, red.
      for (std::uint32_t v : row)
        for (int i = 0; i < bpp / 8; ++i) r.push_back(std::uint8_t(v >> (8 * i)));
    }
    r.resize((r.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// What the picture shows: drawn onto a 32-bit bitmap with a new DC's
// colours (monochrome: 0 black, 1 white).
Pixels Shown(const Bitmap& b) {
  Bitmap out(b.Width(), b.Height(), PixelFormat::Xrgb32);
  // The device context takes a non-const bitmap; here b is only the source of the copy.
  win::DC d(&out), s(const_cast<Bitmap*>(&b));
  EXPECT_TRUE(win::StretchBlt(d, 0, 0, b.Width(), b.Height(), &s, 0, 0, b.Width(), b.Height(), win::SRCCOPY));
  Pixels px;
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) px.push_back(reinterpret_cast<const std::uint32_t*>(out.Scanline(y))[x]);
  return px;
}

// Only win::Exception is turned into text. An exception of another kind passes through and fails
// the test, so "no error" means that f returned normally.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const win::Exception& e) {
    return e.Message();
  }
  return "no error";
}

// --- valid files ---

const std::vector<Colour> kPal4 = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// The picture 3 x 2 of most cases, top row first.
const Pixels kRgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, 0x00FF0000, 0x0000FF00};

// The pixels in shown are listed top row first, whatever order the file stores them in.
struct ValidCase {
  const char* name;
  Layout layout;
  PixelFormat format;
  Pixels shown;
  int palette_size = -1;  // -1: not checked
};

// Works on its own copy, so one base layout can serve several cases without their changes adding
// up.
Layout With(Layout s, const std::function<void(Layout&)>& f) {
  f(s);
  return s;
}

// Bottom-up: the first stored row is the bottom one.
Layout Paletted(int bpp, std::vector<Colour> palette, std::uint32_t clr_used = 0) {
  Layout s;
  s.bpp = std::uint16_t(bpp);
  s.palette = std::move(palette);
  s.clr_used = clr_used;
  // With kPal4 the bottom row is blue, red, green and the top row red, green, blue.
  s.pixels = Pack(bpp, {{3, 1, 2}, {1, 2, 3}});
  return s;
}

// Stored bottom row first, this is the picture kRgb. Each row has 9 bytes of colour and 3 of
// padding.
Layout Rgb24() {
  Layout s;
  s.pixels = Pack(24, {{0x00000000, 0x00FF0000, 0x0000FF00}, {0x00FF0000, 0x0000FF00, 0x000000FF}});
  return s;
}

// Each case names the format the reader must choose as well as the pixels, since the format does
// not simply follow the file's bit count. The layouts are often changed in place and pushed again,
// so the order of the statements matters.
std::vector<ValidCase> ValidCases() {
  std::vector<ValidCase> v;
  const std::uint32_t W = 0x00FFFFFF, K = 0;
  {
    Layout s;
    s.bpp = 1;
    s.palette = {{0, 0, 0}, {255, 255, 255}};
    s.pixels = Pack(1, {{1, 1, 0}, {0, 1, 0}});
    v.push_back({"mono", s, PixelFormat::Mono1, {K, W, K, W, W, K}});
    // The same bits under a swapped table: the bitmap stays monochrome, yet must show the opposite
    // colours, so the table's order cannot be ignored.
    s.palette = {{255, 255, 255}, {0, 0, 0}};
    v.push_back({"mono_inverted_palette", s, PixelFormat::Mono1, {W, K, W, K, K, W}});
    // Colours other than black and white do not fit a monochrome bitmap. The picture becomes Pal4
    // and keeps a palette of two entries.
    s.palette = {{255, 0, 0}, {0, 0, 255}};
    v.push_back({"one_bit_in_colour", s, PixelFormat::Pal4, {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000}, 2});
  }
  v.push_back({"pal4_four_colours", Paletted(4, kPal4, 4), PixelFormat::Pal4, {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 4});
  {
    // The colour count stays 0 in the header, which stands for the full table of the depth: 256
    // entries at 8 bits.
    std::vector<Colour> pal(256, Colour{0, 0, 0});
    pal[1] = {255, 0, 0};
    pal[2] = {0, 255, 0};
    pal[3] = {0, 0, 255};
    v.push_back({"pal8_full_table", Paletted(8, pal), PixelFormat::Pal8, {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 256});
    Layout top = Paletted(8, kPal4, 4);
    top.height = -2;  // top-down: the first stored row is the top one
    v.push_back({"pal8_top_down", top, PixelFormat::Pal8, {0x0000FF, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0x0000FF}, 4});
  }
  v.push_back({"rgb24", Rgb24(), PixelFormat::Xrgb32, kRgb});
  v.push_back({"rgb24_v4", With(Rgb24(), [](Layout& s) { s.header = 108; }), PixelFormat::Xrgb32, kRgb});
  v.push_back({"rgb24_v5", With(Rgb24(), [](Layout& s) { s.header = 124; }), PixelFormat::Xrgb32, kRgb});
  v.push_back({"rgb24_core", With(Rgb24(), [](Layout& s) { s.header = 12; }), PixelFormat::Xrgb32, kRgb});
  v.push_back({"rgb24_gap_before_pixels", With(Rgb24(), [](Layout& s) { s.gap = 10; }), PixelFormat::Xrgb32, kRgb});
  // Takes away just the 3 padding bytes of the last stored row. All colour bytes are still there,
  // so the file is accepted.
  v.push_back({"rgb24_last_row_unpadded", With(Rgb24(), [](Layout& s) { s.pixels.resize(s.pixels.size() - 3); }),
               PixelFormat::Xrgb32, kRgb});
  // This header has no colour count, and the file holds fewer than 256 entries. The 12 bytes
  // between header and pixels are what bounds the table: four triples.
  v.push_back({"core_pal8_triples", With(Paletted(8, kPal4), [](Layout& s) { s.header = 12; }), PixelFormat::Pal8,
               {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 4});
  v.push_back({"os2_64_pal4", With(Paletted(4, kPal4, 4), [](Layout& s) { s.header = 64; }), PixelFormat::Pal4,
               {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 4});
  // The header ends before compression and colour count, so the reader must assume plain pixels
  // and a full table of 256.
  v.push_back({"os2_16_pal8", With(Paletted(8, std::vector<Colour>(256, kPal4[0])), [](Layout& s) {
                 s.header = 16;
                 s.palette[1] = kPal4[1];
                 s.palette[2] = kPal4[2];
                 s.palette[3] = kPal4[3];
               }),
               PixelFormat::Pal8, {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 256});
  // An offset of 0 is taken as not given: the pixels are then looked for right behind the four
  // table entries.
  v.push_back({"pixels_after_table_without_offset", With(Paletted(8, kPal4, 4), [](Layout& s) { s.off_bits = 0; }),
               PixelFormat::Pal8, {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00}, 4});
  {
    // 16 bits, 5-5-5 by default: full channels and one of 16, 8, 4.
    Layout s;
    s.bpp = 16;
    s.width = 2;
    // Five bits are widened by repeating their top bits below: 16 becomes 128 + 4 = 0x84, 8
    // becomes 0x42 and 4 becomes 0x21. A full channel thus reaches 0xFF, which a plain shift would
    // miss.
    s.pixels = Pack(16, {{0x7C00, 0x03E0}, {0x001F, (16u << 10) | (8u << 5) | 4u}});
    v.push_back({"rgb16_555", s, PixelFormat::Xrgb32, {0x0000FF, 0x844221, 0xFF0000, 0x00FF00}});
    // Bit fields 5-6-5 after a 40-byte header, and in V2, V3 and V5 headers.
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Green has six bits here: 32 widens to 128 + 2 = 0x82.
    s.pixels = Pack(16, {{0xF800, 0x07E0}, {0x001F, 32u << 5}});
    const Pixels p565 = {0x0000FF, 0x008200, 0xFF0000, 0x00FF00};
    v.push_back({"bitfields16_565", s, PixelFormat::Xrgb32, p565});
    v.push_back({"bitfields16_v2", With(s, [](Layout& t) { t.header = 52; }), PixelFormat::Xrgb32, p565});
    // A 56-byte header has room for a fourth mask, for alpha; it is zero and must not affect the
    // colours.
    v.push_back({"bitfields16_v3", With(s, [](Layout& t) { t.header = 56; t.masks.push_back(0); }), PixelFormat::Xrgb32, p565});
    v.push_back({"bitfields16_v5", With(s, [](Layout& t) { t.header = 124; }), PixelFormat::Xrgb32, p565});
    // Compression 6 puts four masks after the 40-byte header. A reader that expects three would
    // take the last one for the start of what follows.
    v.push_back({"alpha_bitfields16", With(s, [](Layout& t) { t.compression = 6; t.masks.push_back(0); }),
                 PixelFormat::Xrgb32, p565});
    // A V5 header whose masks do not apply without bit fields: 5-5-5.
    v.push_back({"v5_masks_unused", With(s, [](Layout& t) { t.header = 124; t.compression = 0; }), PixelFormat::Xrgb32,
                 {0x0000FF, 0x080000, 0xF70000, 0x08FF00}});
  }
  {
    // 32 bits: the fourth byte is not colour.
    Layout s;
    s.bpp = 32;
    s.width = 2;
    s.height = 1;
    s.pixels = Pack(32, {{0xFF123456, 0x7F00FF00}});
    v.push_back({"rgb32", s, PixelFormat::Xrgb32, {0x123456, 0x00FF00}});
    s.compression = 3;
    s.header = 124;
    // From 0xFF123456 red takes 0x34, green 0x12 and blue 0xFF, giving 0x3412FF. The top mask
    // reaches bit 31, so the arithmetic has to be unsigned.
    s.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};  // stored B G R X from the top byte down
    v.push_back({"bitfields32_v5", s, PixelFormat::Xrgb32, {0x3412FF, 0xFF007F}});
  }
  {
    // RLE8: a run, end of line, a literal, a delta, end of bitmap.
    Layout s = Paletted(8, kPal4, 4);
    s.width = 4;
    s.height = 3;
    s.compression = 1;
    s.pixels = {3, 1, 0, 0,        // bottom row: 1 1 1, end of line
                0, 3, 2, 3, 1, 0,  // middle row: literal 2 3 1, padded
                0, 0,              // end of line
                0, 2, 1, 0,        // delta: one to the right
                2, 2, 0, 1};       // top row: 2 2 from x 1; end of bitmap
    v.push_back({"rle8", s, PixelFormat::Pal8,
                 {0x000000, 0x00FF00, 0x00FF00, 0x000000,
                  0x00FF00, 0x0000FF, 0xFF0000, 0x000000,
                  0xFF0000, 0xFF0000, 0xFF0000, 0x000000}, 4});
    // A delta up a row; what the data skips is index 0.
    Layout up = Paletted(8, kPal4, 4);
    up.width = 2;
    up.compression = 1;
    // The delta moves one right and one row up, then a run sets one pixel to index 3. Only the top
    // right pixel becomes blue; the other three are never written.
    up.pixels = {0, 2, 1, 1, 1, 3, 0, 1};
    v.push_back({"rle8_delta_up", up, PixelFormat::Pal8, {0x000000, 0x0000FF, 0x000000, 0x000000}, 4});
    // RLE4: a literal of odd length, and a run of two alternating indices.
    Layout f = Paletted(4, kPal4, 4);
    f.width = 5;
    f.height = 1;
    f.compression = 2;
    // The literal holds three indices, 1, 2 and 3, in two bytes, and the last half byte is unused.
    // The run of two from 0x10 then gives 1 and 0.
    f.pixels = {0, 3, 0x12, 0x30, 2, 0x10, 0, 1};
    v.push_back({"rle4", f, PixelFormat::Pal4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x000000}, 4});
    // Runs that reach into the row's padding are cut at the row's end.
    Layout pad = Paletted(8, kPal4, 4);
    pad.width = 4;
    pad.compression = 1;
    const std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
    // Five pixels for a row of four: the fifth is dropped and must not wrap into the row above,
    // which stays black.
    pad.pixels = {5, 1, 0, 1};
    v.push_back({"rle8_run_into_padding", pad, PixelFormat::Pal8, {K, K, K, K, R, R, R, R}, 4});
    // Here the second run starts when the row is already full, so all of it is dropped.
    pad.pixels = {4, 1, 1, 2, 0, 1};
    v.push_back({"rle8_second_run_in_padding", pad, PixelFormat::Pal8, {K, K, K, K, R, R, R, R}, 4});
    // A literal cut at the row's end must still be consumed whole, with its padding byte, or the
    // end marker after it is misread.
    pad.pixels = {0, 5, 1, 2, 3, 1, 2, 0, 0, 1};
    v.push_back({"rle8_literal_into_padding", pad, PixelFormat::Pal8, {K, K, K, K, R, G, B, R}, 4});
    f.width = 4;
    f.pixels = {5, 0x12, 0, 1};
    v.push_back({"rle4_run_into_padding", f, PixelFormat::Pal4, {R, G, R, G}, 4});
  }
  {
    Layout s = Paletted(8, kPal4, 4);
    // The largest side that is accepted; the broken case "too_wide" has one pixel more.
    s.width = win::kMaxBmpSide;
    s.height = 1;
    s.pixels.assign(std::size_t(win::kMaxBmpSide + 2), 1);
    v.push_back({"widest", s, PixelFormat::Pal8, Pixels(std::size_t(win::kMaxBmpSide), 0xFF0000), 4});
  }
  return v;
}

// GoogleTest calls this to print a parameter; without it a failure would dump the raw bytes of the
// struct.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ValidFiles : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidFiles, ReadBackExactly) {
  const ValidCase& c = GetParam();
  const Bytes file = Build(c.layout);
  std::unique_ptr<Bitmap> b;
  // Fatal on an exception, because the checks below dereference b.
  ASSERT_NO_THROW(b = win::ReadBmp(file.data(), file.size()));
  EXPECT_EQ(b->Format(), c.format);
  EXPECT_EQ(b->Width(), c.layout.width);
  // The sign of the stored height gives only the row order; the bitmap's own height is positive.
  EXPECT_EQ(b->Height(), std::abs(c.layout.height));
  if (c.palette_size >= 0) {
    EXPECT_EQ(b->PaletteSize(), c.palette_size);
  }
  EXPECT_EQ(Shown(*b), c.shown);
}

// Expanded as they are drawn: the same picture, 32-bit unless monochrome.
TEST_P(ValidFiles, ExpandedShowTheSame) {
  const ValidCase& c = GetParam();
  const Bytes file = Build(c.layout);
  std::unique_ptr<Bitmap> b;
  ASSERT_NO_THROW(b = win::ReadBmp(file.data(), file.size(), win::BmpPalette::kExpand));
  EXPECT_EQ(b->Format(), c.format == PixelFormat::Mono1 ? PixelFormat::Mono1 : PixelFormat::Xrgb32);
  EXPECT_EQ(Shown(*b), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Bmp, ValidFiles, ::testing::ValuesIn(ValidCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- broken files ---

struct BrokenCase {
  const char* name;
  Bytes file;
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The helpers start from layouts like the valid ones above and spoil a field or the length, so
// that the refusal can be traced to that change.
std::vector<BrokenCase> BrokenCases() {
  std::vector<BrokenCase> v;
  auto layout = [](const std::function<void(Layout&)>& f) { return Build(With(Rgb24(), f)); };
  auto pal = [](int bpp, const std::function<void(Layout&)>& f) { return Build(With(Paletted(bpp, kPal4, 4), f)); };
  auto rle8 = [](Bytes data, int w = 4, int h = 2) {
    Layout s = Paletted(8, kPal4, 4);
    s.compression = 1;
    s.width = w;
    s.height = h;
    s.pixels = std::move(data);
    return Build(s);
  };
  auto rle4 = [](Bytes data) {
    Layout s = Paletted(4, kPal4, 4);
    s.compression = 2;
    s.width = 4;
    s.height = 1;
    s.pixels = std::move(data);
    return Build(s);
  };
  // Works on a copy, so the length of a whole file can be computed next to it.
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  v.push_back({"empty", {}});
  v.push_back({"text", Text("This is a text file, not a picture.\n")});
  v.push_back({"magic_only", Text("BM")});
  v.push_back({"other_magic", layout([](Layout&) {})});
  // The file is whole except for its second signature byte.
  v.back().file[1] = 'A';
  v.push_back({"cut_file_header", cut(Build(Rgb24()), 10)});
  v.push_back({"cut_info_header", cut(Build(Rgb24()), 30)});
  v.push_back({"cut_core_header", cut(Build(With(Rgb24(), [](Layout& s) { s.header = 12; })), 20)});
  // The size field is overwritten after the build, so the file still holds a 40-byte header behind
  // a size that names no known kind.
  for (std::uint32_t size : {0u, 4u, 11u, 13u, 15u, 65u, 100u, 125u, 200u, 0xFFFFFFFFu}) {
    Bytes b = Build(Rgb24());
    Put32(b, 14, size);
    v.push_back({"header_size", b});
  }
  v.push_back({"zero_width", layout([](Layout& s) { s.width = 0; })});
  v.push_back({"negative_width", layout([](Layout& s) { s.width = -3; })});
  v.push_back({"zero_height", layout([](Layout& s) { s.height = 0; })});
  // INT_MIN has no positive counterpart in 32 bits, so the height must be checked before it is
  // negated.
  v.push_back({"lowest_height", layout([](Layout& s) { s.height = INT_MIN; })});
  v.push_back({"too_wide", layout([](Layout& s) { s.width = win::kMaxBmpSide + 1; })});
  v.push_back({"too_tall_top_down", layout([](Layout& s) { s.height = -(win::kMaxBmpSide + 1); })});
  v.push_back({"huge_width", layout([](Layout& s) { s.width = INT_MAX; })});
  // Each side is allowed by itself and the data is a proper end of bitmap, so only the check of
  // the product can refuse this file.
  v.push_back({"too_many_pixels", rle8({0, 1}, win::kMaxBmpSide, win::kMaxBmpSide)});
  v.push_back({"core_zero_width", layout([](Layout& s) { s.header = 12; s.width = 0; })});
  for (std::uint16_t bpp : {0, 2, 3, 7, 15, 64, 65535}) v.push_back({"bits_per_pixel", layout([bpp](Layout& s) { s.bpp = bpp; })});
  for (std::uint32_t comp : {4u, 5u, 7u, 0x80000000u}) v.push_back({"compression", layout([comp](Layout& s) { s.compression = comp; })});
  v.push_back({"rle8_with_4_bits", pal(4, [](Layout& s) { s.compression = 1; })});
  v.push_back({"rle4_with_8_bits", pal(8, [](Layout& s) { s.compression = 2; })});
  v.push_back({"bitfields_with_24_bits", layout([](Layout& s) { s.compression = 3; s.masks = {0xFF0000, 0xFF00, 0xFF}; })});
  // With a 64-byte OS/2 header, compression 3 does not mean bit fields, so the same number has to
  // be judged by the kind of header.
  v.push_back({"os2_huffman", pal(8, [](Layout& s) { s.header = 64; s.compression = 3; })});
  v.push_back({"os2_rle24", layout([](Layout& s) { s.header = 64; s.compression = 4; })});
  v.push_back({"offset_beyond_file", layout([](Layout& s) { s.off_bits = 100000; })});
  v.push_back({"offset_in_header", layout([](Layout& s) { s.off_bits = 20; })});
  // Four bytes are one more than the padding, so the last pixel loses a colour byte.
  v.push_back({"pixels_cut", cut(Build(Rgb24()), Build(Rgb24()).size() - 4)});
  v.push_back({"pixels_missing", cut(Build(Rgb24()), 54)});
  // One bit can address two colours, so a count of three is already wrong.
  v.push_back({"palette_count_above_depth", pal(1, [](Layout& s) { s.clr_used = 3; })});
  v.push_back({"palette_count_257", pal(8, [](Layout& s) { s.clr_used = 257; })});
  v.push_back({"palette_count_huge", pal(8, [](Layout& s) { s.clr_used = 0xFFFFFFFF; })});
  // A count of 0 asks for 256 entries of 4 bytes, but only 10 bytes follow the headers.
  v.push_back({"palette_beyond_file", cut(Build(Paletted(8, kPal4, 0)), 14 + 40 + 10)});
  {
    Layout s;
    s.bpp = 16;
    s.width = 2;
    s.compression = 3;
    s.pixels = Pack(16, {{1, 2}, {3, 4}});
    // The red mask has a hole in it; a channel's bits must be adjacent to be shifted out as one
    // number.
    s.masks = {0x0F0F, 0x00F0, 0x000F};
    v.push_back({"mask_not_one_run", Build(s)});
    s.masks = {0x1F0000, 0x07E0, 0x001F};
    v.push_back({"mask_beyond_16_bits", Build(s)});
    // No masks and no pixels: the file ends with its 40-byte header, where the masks should begin.
    s.masks = {};
    s.pixels = {};
    v.push_back({"masks_missing", Build(s)});
  }
  v.push_back({"rle8_literal_cut", rle8({0, 4, 1, 2})});
  // Five to the right in a row of four. Unlike a run that is too long, a jump out of the picture
  // is not cut but refused.
  v.push_back({"rle8_delta_beyond", rle8({0, 2, 5, 0, 0, 1})});
  v.push_back({"rle8_delta_below", rle8({0, 2, 0, 3, 0, 1})});
  v.push_back({"rle8_delta_cut", rle8({0, 2, 1})});
  // Two ends of line use up both rows, so the run after them has no row to go to.
  v.push_back({"rle8_below_last_row", rle8({0, 0, 0, 0, 1, 1, 0, 1})});
  // The data stops after 6 of 8 pixels without an end marker. With the marker an unfinished
  // picture would be accepted.
  v.push_back({"rle8_ends_early", rle8({4, 1, 0, 0, 2, 1})});
  v.push_back({"rle8_no_data", rle8({})});
  v.push_back({"rle4_literal_cut", rle4({0, 4, 0x12})});
  return v;
}

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, AreNotValidBitmaps) {
  const Bytes& f = GetParam().file;
  EXPECT_EQ(MessageOf([&] { win::ReadBmp(f.data(), f.size()); }), kInvalid);
}

// The index is added because several cases share a name, such as "header_size", and test names
// within a suite must differ.
INSTANTIATE_TEST_SUITE_P(Bmp, BrokenFiles, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

// Every cut of a valid file is refused or read, never read past its end.
TEST(Bmp, EveryPrefixOfAValidFileIsSafe) {
  for (const Bytes& whole : {Build(Rgb24()), Build(Paletted(4, kPal4, 4))}) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so that a read past the end leaves the buffer and a memory
      // checker can notice it.
      const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(n));
      const std::string m = MessageOf([&] { win::ReadBmp(part.data(), part.size()); });
      // Only the last row's padding may be missing.
      if (m != kInvalid) {
        // Three is the padding of the 24-bit file. The 4-bit file has only two bytes of it, so the
        // bound is slightly loose there.
        EXPECT_GE(n, whole.size() - 3) << n;
      }
    }
  }
  EXPECT_EQ(MessageOf([] { win::ReadBmp(nullptr, 0); }), kInvalid);
}

// --- the writer ---

TEST(Bmp, WrittenBitmapsReadBack) {
  Bitmap mono(10, 2, PixelFormat::Mono1);
  mono.Scanline(0)[0] = 0xA5;
  // Bit 0x40 of the second byte is pixel 9, the last of the row, next to the unused bits.
  mono.Scanline(1)[1] = 0x40;
  Bitmap pal4(3, 1, PixelFormat::Pal4);
  // Indices 9, 12 and 15: an odd width, so the last half byte is spare.
  pal4.Scanline(0)[0] = 0x9C;
  pal4.Scanline(0)[1] = 0xF0;
  Bitmap pal8(2, 2, PixelFormat::Pal8);
  // Three different channel values, so that a swap of red and blue on the way out or in is
  // noticed.
  pal8.Palette()[200] = win::RGBQuad{1, 2, 3, 0};
  pal8.Scanline(1)[1] = 200;
  Bitmap rgb(2, 1, PixelFormat::Xrgb32);
  reinterpret_cast<std::uint32_t*>(rgb.Scanline(0))[1] = 0x00123456;
  for (const Bitmap* b : {&mono, &pal4, &pal8, &rgb}) {
    const Bytes file = win::WriteBmp(*b);
    auto back = win::ReadBmp(file.data(), file.size());
    // The writer must choose a file kind that leads back to the same format and palette size, not
    // merely to the same colours.
    EXPECT_EQ(back->Format(), b->Format());
    EXPECT_EQ(back->PaletteSize(), b->PaletteSize());
    EXPECT_EQ(Shown(*back), Shown(*b));
  }
}

// --- files and things that are not files ---

class BmpFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }
  void Write(const std::string& name, const Bytes& b) const {
    testenv::WriteFile(Path(name), std::string(b.begin(), b.end()));
  }
  // Gives the error text for a path, or "no error"; the picture itself is dropped.
  std::string Load(const std::string& path) const {
    return MessageOf([&] { win::ReadBmpFile(path); });
  }
  testenv::TempDir m_dir;
};

TEST_F(BmpFiles, ReadsARegularFileAndALinkToOne) {
  Write("good.bmp", Build(Rgb24()));
  auto b = win::ReadBmpFile(Path("good.bmp"));
  EXPECT_EQ(Shown(*b), kRgb);
  std::filesystem::create_symlink(Path("good.bmp"), Path("link.bmp"));
  EXPECT_EQ(Shown(*win::ReadBmpFile(Path("link.bmp"))), kRgb);
}

TEST_F(BmpFiles, EachFailureGivesItsMessage) {
  Write("empty.bmp", {});
  Write("notes.bmp", Text("Shopping list\r\n- milk\r\n"));
  const Bytes whole = Build(Rgb24());
  // Forty bytes end inside the info header.
  Write("cut.bmp", Bytes(whole.begin(), whole.begin() + 40));
  std::filesystem::create_directory(Path("x.bmp"));
  ASSERT_EQ(mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_symlink(Path("gone.bmp"), Path("dangling.bmp"));
  struct Case {
    std::string path, message;
  };
  // Two kinds of failure are kept apart: a regular file that holds no picture is invalid, while a
  // directory, pipe, device, dangling link or missing name cannot be opened at all and is named in
  // the message.
  const Case cases[] = {
      {Path("empty.bmp"), kInvalid},
      {Path("notes.bmp"), kInvalid},
      {Path("cut.bmp"), kInvalid},
      {Path("missing.bmp"), "Cannot open file " + Path("missing.bmp")},
      {Path("x.bmp"), "Cannot open file " + Path("x.bmp")},
      // A FIFO without a writer: refused at once, no wait for data.
      {Path("pipe.bmp"), "Cannot open file " + Path("pipe.bmp")},
      {Path("dangling.bmp"), "Cannot open file " + Path("dangling.bmp")},
      {"/dev/null", "Cannot open file /dev/null"},
      {"", "Cannot open file "},
      // A name that looks like a format is inserted as text.
      {Path("%s%d.bmp"), "Cannot open file " + Path("%s%d.bmp")},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.path), c.message) << c.path;
}

TEST_F(BmpFiles, UnreadableFileCannotBeOpened) {
  // File permissions do not stop root, so the test would fail there for no fault of the reader.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  Write("locked.bmp", Build(Rgb24()));
  std::filesystem::permissions(Path("locked.bmp"), std::filesystem::perms::none);
  EXPECT_EQ(Load(Path("locked.bmp")), "Cannot open file " + Path("locked.bmp"));
}

TEST_F(BmpFiles, ErrorsCarryTheirClassNames) {
  Write("empty.bmp", {});
  try {
    win::ReadBmpFile(Path("empty.bmp"));
    ADD_FAILURE() << "no error";
  } catch (const win::Exception& e) {
    // Bad contents and a file that cannot be opened have different class names, so a caller can
    // tell them apart without reading the message.
    EXPECT_STREQ(e.ClassName(), "EInvalidGraphic");
  }
  try {
    win::ReadBmpFile(Path("none.bmp"));
    ADD_FAILURE() << "no error";
  } catch (const win::Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EFOpenError");
  }
}

// --- lying and unusual files: verdicts and the memory a read takes ---

// What a read may take besides the picture it makes: headers, one piece of
// the file and the allocator's rounding.
constexpr std::size_t kSmall = std::size_t(1) << 20;

std::size_t Size32(std::size_t w, std::size_t h) { return w * h * 4; }

// The file is written by a function when the test runs, because its temporary folder does not
// exist yet when the table is built.
struct HostileCase {
  const char* name;
  // Writes the file at path.
  std::function<void(const std::string& path)> make;
  bool valid;
  std::size_t picture;  // the 32-bit size of what is made (0: nothing)
  std::uint32_t first_pixel = 0, last_pixel = 0;  // top left, bottom right
};

void WriteBytes(const std::string& path, const Bytes& b) {
  testenv::WriteFile(path, std::string(b.begin(), b.end()));
}

// b, then a hole up to length: a sparse file that reads as zeros there.
void WriteSparse(const std::string& path, const Bytes& b, off_t length) {
  // The ASSERT returns from this helper alone, so the calling test goes on and fails on its
  // verdict.
  WriteBytes(path, b);
  ASSERT_EQ(truncate(path.c_str(), length), 0);
}

// Claims a size but has no pixels. Index 0 is dark blue rather than black, so pixels left at index
// 0 can be told from memory that was merely zeroed.
Layout Huge(int bpp, int w, int h) {
  Layout s;
  s.bpp = std::uint16_t(bpp);
  s.width = w;
  s.height = h;
  if (bpp <= 8) {
    s.palette = {{0, 0, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    s.clr_used = 4;
  }
  return s;
}

std::vector<HostileCase> HostileCases() {
  constexpr int kW = win::kMaxBmpSide, kH = 4096;  // 512 MiB of 32-bit pixels
  std::vector<HostileCase> v;
  // The header promises far more than the file holds. With a picture size of 0 the read may take 1
  // MiB at most, so the file's length has to be checked before the picture is allocated.
  v.push_back({"header_only_huge_24_bits", [](const std::string& p) { WriteBytes(p, Build(Huge(24, kW, kH))); },
               false, 0});
  v.push_back({"header_and_table_only_huge_8_bits",
               [](const std::string& p) { WriteBytes(p, Build(Huge(8, kW, kH))); }, false, 0});
  v.push_back({"rle8_huge_without_data",
               [](const std::string& p) {
                 // A compressed picture has no fixed data length to compare with, yet the lack of
                 // any data must still be found before memory is taken for it.
                 Layout s = Huge(8, kW, kH);
                 s.compression = 1;
                 WriteBytes(p, Build(s));
               },
               false, 0});
  // Valid: the end of the bitmap at once leaves every pixel at colour 0.
  v.push_back({"rle8_huge_ending_at_once",
               [](const std::string& p) {
                 Layout s = Huge(8, kW, kH);
                 s.compression = 1;
                 s.pixels = {0, 1};
                 WriteBytes(p, Build(s));
               },
               true, Size32(kW, kH), 0x000080, 0x000080});
  // As a common writer encodes 37 pixels a row: each row a run of 40, the
  // padding included, then the end of the line.
  v.push_back({"rle8_runs_over_the_padding",
               [](const std::string& p) {
                 Layout s = Huge(8, 37, 21);
                 s.compression = 1;
                 // Four bytes a row: the run of 40 for 37 pixels, then the end of the line. The
                 // index goes 0, 1, 2 in turn from the bottom up, so a row out of place changes
                 // the corner pixels.
                 for (int y = 0; y < 21; ++y) s.pixels.insert(s.pixels.end(), {40, std::uint8_t(y % 3), 0, 0});
                 s.pixels.insert(s.pixels.end(), {0, 1});
                 WriteBytes(p, Build(s));
               },
               // The top row is stored last (20 % 3: green), the bottom one first.
               true, Size32(37, 21), 0x00FF00, 0x000080});
  v.push_back({"sparse_24_bits_of_zeros",
               [](const std::string& p) {
                 const Bytes head = Build(Huge(24, 8192, 4096));
                 // A row of 8192 pixels takes 24576 bytes and needs no padding; the pixels come to
                 // 96 MiB. The picture takes 128 MiB, and the limit leaves 1 MiB beside it, so the
                 // file cannot be held in memory whole.
                 WriteSparse(p, head, off_t(head.size()) + off_t(8192) * 3 * 4096);
               },
               true, Size32(8192, 4096), 0, 0});
  v.push_back({"sparse_24_bits_short_of_its_pixels",
               [](const std::string& p) {
                 const Bytes head = Build(Huge(24, 8192, 4096));
                 // One row short of the same file: refused, and again without allocating the
                 // picture.
                 WriteSparse(p, head, off_t(head.size()) + off_t(8192) * 3 * 4095);
               },
               false, 0});
  v.push_back({"small_picture_in_a_sparse_8_gib_file",
               [](const std::string& p) { WriteSparse(p, Build(Rgb24()), off_t(8) << 30); }, true, Size32(3, 2),
               0x00FF0000, 0x0000FF00});
  v.push_back({"rle8_small_picture_then_64_mib_of_ends_of_line",
               [](const std::string& p) {
                 Layout s = Huge(8, 16, 16);
                 s.compression = 1;
                 // Every pair of zeros in the hole is an end of line. The 16 rows are used up
                 // after 32 bytes, and the remaining zeros must neither make the file invalid nor
                 // be loaded at once.
                 WriteSparse(p, Build(s), off_t(64) << 20);
               },
               true, Size32(16, 16), 0x000080, 0x000080});
  return v;
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<HostileCase> {
 protected:
  testenv::TempDir m_dir;
};

// Read as the picture saver reads (expanded); the bytes held at the peak
// are measured by the allocation counter of this process.
TEST_P(HostileFiles, AreJudgedWithinTheirPicturesMemory) {
  const HostileCase& c = GetParam();
  const std::string path = (m_dir.Path() / "f.bmp").string();
  c.make(path);
  // Taken after the file is made, so that the buffers used to build it do not count; the peak is
  // then reset to measure the read alone.
  const std::size_t before = alloc::LiveBytes();
  alloc::ResetPeak();
  std::string verdict = "valid";
  std::uint32_t first = 0, last = 0;
  {
    std::unique_ptr<Bitmap> b;
    try {
      b = win::ReadBmpFile(path, win::BmpPalette::kExpand);
    } catch (const win::Exception& e) {
      verdict = e.Message();
    }
    // After a refusal b is null and both pixels stay 0; only valid cases compare them.
    if (b) {
      ASSERT_EQ(b->Format(), PixelFormat::Xrgb32);
      first = reinterpret_cast<const std::uint32_t*>(b->Scanline(0))[0];
      last = reinterpret_cast<const std::uint32_t*>(b->Scanline(b->Height() - 1))[b->Width() - 1];
    }
  }
  // The highest level reached above the baseline, which includes buffers already freed by the time
  // the read returned.
  const std::size_t peak = alloc::PeakBytes() - before;
  std::printf("%-48s %-26s peak %10zu bytes, 32-bit picture %10zu bytes\n", c.name, verdict.c_str(), peak,
              c.picture);
  EXPECT_EQ(verdict, c.valid ? "valid" : kInvalid);
  // For a refused file the picture is 0, so everything the reader took has to fit in kSmall.
  EXPECT_LE(peak, c.picture + kSmall);
  if (c.valid) {
    EXPECT_EQ(first, c.first_pixel);
    EXPECT_EQ(last, c.last_pixel);
  }
}

INSTANTIATE_TEST_SUITE_P(Bmp, HostileFiles, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept paletted, the huge picture costs its paletted size; loaded into a
// picture as the programs load one, it costs its 32-bit size, once.
TEST(BmpMemory, APicturesPixelsAreHeldOnce) {
  testenv::TempDir dir;
  const std::string path = (dir.Path() / "big.bmp").string();
  Layout s = Huge(8, win::kMaxBmpSide, 1024);
  s.compression = 1;
  s.pixels = {0, 1};
  WriteBytes(path, Build(s));
  // Rows of 8-bit pixels rounded up to a multiple of four bytes.
  const std::size_t stride = (win::kMaxBmpSide + 3) / 4 * 4;
  const std::size_t before = alloc::LiveBytes();
  alloc::ResetPeak();
  // The bitmap is a temporary and is freed at the end of this statement, so it does not weigh on
  // the second measurement.
  EXPECT_EQ(win::ReadBmpFile(path)->Format(), PixelFormat::Pal8);
  EXPECT_LE(alloc::PeakBytes() - before, stride * 1024 + kSmall);
  alloc::ResetPeak();
  {
    vcl::TPicture picture;
    picture.LoadFromFile(path);
    EXPECT_EQ(picture.Width(), win::kMaxBmpSide);
  }
  // A second copy of the pixels, paletted or expanded, held at the same time would exceed this
  // limit.
  EXPECT_LE(alloc::PeakBytes() - before, Size32(win::kMaxBmpSide, 1024) + kSmall);
}

}  // namespace
