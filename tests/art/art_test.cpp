// The generated artwork: file layout, sizes, colour tables, mask agreement,
// the built-in picture's frame and lettering, and that each picture really
// shows what it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/bmp.h"

namespace {

using Rgb = std::array<int, 3>;

// A bitmap file as its bytes say, parsed here independently of the platform.
struct BmpFile {
  // Header values are kept as stored, so the layout tests can compare them with what size and
  // depth imply.
  std::uint32_t file_size_field = 0, data_offset = 0, header_size = 0, compression = 0, colours_used = 0;
  int width = 0, height = 0, planes = 0, bits = 0;
  std::size_t byte_count = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // indices, top row first

  // No bounds check: an x equal to width would read the first pixel of the next row.
  int at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  Rgb colour(int x, int y) const { return palette.at(std::size_t(at(x, y))); }
};

std::string art_path(const std::string& name) { return std::string(ART_BMP_DIR) + "/" + name + ".bmp"; }

// Little-endian, so the bytes 36 00 00 00 (hex) give 54. The top byte is widened to unsigned
// before its shift, because a value of 128 or more would reach the sign bit of an int.
std::uint32_t u32(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 4 > d.size()) throw std::runtime_error("file too short");
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24);
}
unsigned u16(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 2 > d.size()) throw std::runtime_error("file too short");
  return d[at] | (d[at + 1] << 8);
}

// Expands the file to one index byte per pixel, whatever its depth, and turns the rows top first.
// A malformed file throws, which gtest reports as a failure of the running test.
BmpFile load(const std::string& name) {
  std::ifstream in(art_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + art_path(name));
  const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed-offset reads
  // below stay inside the data.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') throw std::runtime_error(name + ": not a bitmap file");
  BmpFile f;
  f.byte_count = d.size();
  f.file_size_field = u32(d, 2);
  f.data_offset = u32(d, 10);
  f.header_size = u32(d, 14);
  f.width = int(u32(d, 18));
  f.height = int(u32(d, 22));
  f.planes = int(u16(d, 26));
  f.bits = int(u16(d, 28));
  f.compression = u32(d, 30);
  f.colours_used = u32(d, 46);
  // A top-down file stores a negative height, which the cast to int brings back and this check
  // refuses. The upper limit keeps the pixel buffer to 16M entries.
  if (f.width <= 0 || f.height <= 0 || f.width > 4096 || f.height > 4096) throw std::runtime_error(name + ": size");
  if (f.bits != 1 && f.bits != 4 && f.bits != 8) throw std::runtime_error(name + ": depth");
  // The table is read as 2^bits entries whatever colours_used says, so a pixel index can never lie
  // beyond the palette.
  const std::size_t colours = std::size_t(1) << f.bits;
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t at = 14 + f.header_size + 4 * i;
    if (at + 4 > d.size()) throw std::runtime_error(name + ": colour table cut");
    // Entries are stored as blue, green, red and a spare byte; they are turned round here to red,
    // green, blue.
    f.palette.push_back({d[at + 2], d[at + 1], d[at]});
  }
  // Rows are padded to whole 32-bit words: 230 pixels at 4 bits are 920 bits, (920 + 31) / 32 = 29
  // words, so 116 bytes.
  const std::size_t stride = (std::size_t(f.width) * f.bits + 31) / 32 * 4;
  if (f.data_offset + stride * f.height > d.size()) throw std::runtime_error(name + ": pixels cut");
  f.pixels.resize(std::size_t(f.width) * f.height);
  for (int y = 0; y < f.height; ++y) {
    const std::uint8_t* row = d.data() + f.data_offset + stride * (f.height - 1 - y);  // bottom-up
    for (int x = 0; x < f.width; ++x) {
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit
      // 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At 1 bit, x = 10 gives byte 1 and shift 5.
      const unsigned bit = unsigned(x) * f.bits;
      f.pixels[std::size_t(y) * f.width + x] =
          std::uint8_t((row[bit / 8] >> (8 - f.bits - bit % 8)) & ((1u << f.bits) - 1));
    }
  }
  return f;
}

// ---------------------------------------------------------------- layout

struct FileCase {
  // File name without its extension. It also becomes the test's name suffix, where gtest accepts
  // only letters, digits and underscores.
  const char* name;
  int width, height, bits;
  win::PixelFormat format;  // as the platform reads it
};

// The sizes of sprites and logos are repeated in kSprites and kLogos, so a change of size has to
// be made in both places.
const FileCase kFiles[] = {
    {"builtin", 230, 100, 4, win::PixelFormat::Pal4},
    {"sprite1", 147, 72, 8, win::PixelFormat::Pal8},
    {"sprite1mask", 147, 72, 1, win::PixelFormat::Mono1},
    {"sprite2", 198, 66, 8, win::PixelFormat::Pal8},
    {"sprite2mask", 198, 66, 1, win::PixelFormat::Mono1},
    {"sprite3", 179, 108, 8, win::PixelFormat::Pal8},
    {"sprite3mask", 179, 108, 1, win::PixelFormat::Mono1},
    {"sprite4", 157, 106, 8, win::PixelFormat::Pal8},
    {"sprite4mask", 157, 106, 1, win::PixelFormat::Mono1},
    {"sprite5", 150, 79, 8, win::PixelFormat::Pal8},
    {"sprite5mask", 150, 79, 1, win::PixelFormat::Mono1},
    {"logo1", 150, 58, 8, win::PixelFormat::Pal8},
    {"logo1mask", 150, 58, 1, win::PixelFormat::Mono1},
    {"logo2", 269, 104, 8, win::PixelFormat::Pal8},
    {"logo2mask", 269, 104, 1, win::PixelFormat::Mono1},
};

class ArtFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ArtFile, IsAnUncompressedBottomUpBitmapOfItsSizeAndDepth) {
  const FileCase& c = GetParam();
  const BmpFile f = load(c.name);
  EXPECT_EQ(f.header_size, 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(f.width, c.width);
  EXPECT_EQ(f.height, c.height);  // positive: bottom-up
  EXPECT_EQ(f.planes, 1);
  EXPECT_EQ(f.bits, c.bits);
  EXPECT_EQ(f.compression, 0u);
  // The format lets 0 stand for a full table, but here the count must be written out.
  EXPECT_EQ(f.colours_used, 1u << c.bits);
  // The pixels follow the table directly: at offset 62 for a mask, 118 for the 16-colour picture
  // and 1078 for a 256-colour one.
  EXPECT_EQ(f.data_offset, 54u + 4u * (1u << c.bits));
  EXPECT_EQ(f.file_size_field, f.byte_count);
  const std::size_t stride = (std::size_t(c.width) * c.bits + 31) / 32 * 4;
  // Nothing may follow the last row: the built-in picture must be 118 + 116 * 100 = 11718 bytes
  // long.
  EXPECT_EQ(f.byte_count, f.data_offset + stride * c.height);
}

// Sends the same files through the platform's own reader, so a file that the parser above accepts
// but the platform refuses or reads at another depth shows up here.
TEST_P(ArtFile, ThePlatformReadsItAtItsSizeAndFormat) {
  const FileCase& c = GetParam();
  const auto bitmap = win::ReadBmpFile(art_path(c.name));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), c.width);
  EXPECT_EQ(bitmap->Height(), c.height);
  EXPECT_EQ(bitmap->Format(), c.format);
}

INSTANTIATE_TEST_SUITE_P(All, ArtFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- built-in picture

constexpr int kBlack = 0, kSilver = 7, kRed = 9;
// Inclusive positions of the outermost red pixels, so the frame is 208 by 73. It leaves 10 columns
// free on the left and 12 on the right.
constexpr int kFrameLeft = 10, kFrameRight = 217, kFrameTop = 13, kFrameBottom = 85;

// Both rows are inclusive and hold ink.
struct TextLine {
  int top, bottom;
  int parts;  // separate blobs of ink: letters, and the dots of i and !
};
// The first line has 14 letters and two i dots, 16 in all; the second has 16 letters, one i dot
// and two parts for the exclamation mark, 19 in all.
const TextLine kTextLines[] = {{30, 48, 16}, {54, 72, 19}};  // "No Bitmaps in the", "current directory !"

class Builtin : public ::testing::Test {
 protected:
  // The picture is read once for the suite and shared; tests reach it through pic(), whose const
  // reference keeps one test from changing what the next one sees.
  static void SetUpTestSuite() { s_pic = new BmpFile(load("builtin")); }
  static void TearDownTestSuite() {
    delete s_pic;
    s_pic = nullptr;
  }
  const BmpFile& pic() const { return *s_pic; }

  static BmpFile* s_pic;
};
BmpFile* Builtin::s_pic = nullptr;

// The order counts as well as the colours: kBlack, kSilver and kRed are positions 0, 7 and 9 in
// this table, and the tests below compare indices, not colours.
TEST_F(Builtin, HasTheStandardSixteenColourPalette) {
  const std::vector<Rgb> standard = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  EXPECT_EQ(pic().palette, standard);
}

TEST_F(Builtin, UsesBlackRedAndSilverOnly) {
  std::set<int> used(pic().pixels.begin(), pic().pixels.end());
  // Set equality works both ways: no fourth index may occur, and none of the three may be missing.
  EXPECT_EQ(used, (std::set<int>{kBlack, kSilver, kRed}));
  EXPECT_EQ(pic().at(0, 0), kBlack);
  EXPECT_EQ(pic().at(229, 99), kBlack);
}

TEST_F(Builtin, FrameOuterEdgesLieAtTheGivenRowsAndColumns) {
  // The start values lie outside the picture, so with no red pixel at all the four checks below
  // fail.
  int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 230; ++x)
      if (pic().at(x, y) == kRed) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
  EXPECT_EQ(min_x, kFrameLeft);
  EXPECT_EQ(max_x, kFrameRight);
  EXPECT_EQ(min_y, kFrameTop);
  EXPECT_EQ(max_y, kFrameBottom);
}

TEST_F(Builtin, FrameIsOnePixelWideWithCurvedCorners) {
  // Straight sides: exactly two red pixels across every middle row and column.
  for (int y = 30; y <= 68; ++y) {
    // Comparing the whole list checks place and thickness together: a left side two pixels wide
    // would give 10, 11, 217 and fail. The rows used keep clear of the curved corners.
    std::vector<int> red;
    for (int x = 0; x < 230; ++x)
      if (pic().at(x, y) == kRed) red.push_back(x);
    EXPECT_EQ(red, (std::vector<int>{kFrameLeft, kFrameRight})) << "row " << y;
  }
  for (int x = 30; x <= 200; ++x) {
    std::vector<int> red;
    for (int y = 0; y < 100; ++y)
      if (pic().at(x, y) == kRed) red.push_back(y);
    EXPECT_EQ(red, (std::vector<int>{kFrameTop, kFrameBottom})) << "column " << x;
  }
  // The corners are cut by the curve.
  for (auto [x, y] : {std::pair{kFrameLeft, kFrameTop}, std::pair{kFrameRight, kFrameTop},
                      std::pair{kFrameLeft, kFrameBottom}, std::pair{kFrameRight, kFrameBottom}})
    EXPECT_EQ(pic().at(x, y), kBlack) << x << "," << y;
}

TEST_F(Builtin, FrameIsClosed) {
  // Filling from the centre through every non-red pixel never reaches the border.
  std::vector<bool> seen(230 * 100, false);
  // The start lies inside the frame, in the gap between the two text lines. Silver does not stop
  // the fill, only red does.
  std::vector<std::pair<int, int>> todo = {{115, 50}};
  bool escaped = false;
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // This test has to come before the lookups below, which would otherwise index outside the
    // picture.
    if (x < 0 || y < 0 || x >= 230 || y >= 100) {
      escaped = true;
      continue;
    }
    if (seen[std::size_t(y) * 230 + x] || pic().at(x, y) == kRed) continue;
    seen[std::size_t(y) * 230 + x] = true;
    // Steps go in four directions only, so frame pixels that touch just by their corners, as on a
    // curve, still hold the fill back. Diagonal steps would slip between them.
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  EXPECT_FALSE(escaped);
}

TEST_F(Builtin, LetteringStaysWithinItsTwoLines) {
  for (int y = 0; y < 100; ++y) {
    // These are the same rows as in kTextLines and must change with them.
    const bool in_line = (y >= 30 && y <= 48) || (y >= 54 && y <= 72);
    if (in_line) continue;
    int silver = 0;
    for (int x = 0; x < 230; ++x) silver += pic().at(x, y) == kSilver;
    EXPECT_EQ(silver, 0) << "row " << y;
  }
  // Each line's ink reaches its first and last row (capitals and ascenders
  // at the top, descenders at the foot).
  for (const TextLine& line : kTextLines)
    for (int y : {line.top, line.bottom}) {
      int silver = 0;
      for (int x = 0; x < 230; ++x) silver += pic().at(x, y) == kSilver;
      EXPECT_GT(silver, 0) << "row " << y;
    }
}

TEST_F(Builtin, EachLineIsCentredInsideTheFrame) {
  for (const TextLine& line : kTextLines) {
    int left = 1000, right = -1, ink = 0;
    for (int y = line.top; y <= line.bottom; ++y)
      for (int x = 0; x < 230; ++x)
        if (pic().at(x, y) == kSilver) {
          left = std::min(left, x);
          right = std::max(right, x);
          ++ink;
        }
    // Margins run to the edges of the bitmap, not to the frame. Ink from column 30 to 197 gives
    // margins of 30 and 32, a difference of 2, which passes.
    const int left_margin = left, right_margin = 229 - right;
    EXPECT_LE(std::abs(left_margin - right_margin), 3) << "line at " << line.top;
    // Together with the next check this keeps at least four columns clear between the ink and each
    // side of the frame.
    EXPECT_GT(left, kFrameLeft + 4);
    EXPECT_LT(right, kFrameRight - 4);
    // Bold lettering across most of the frame's width.
    EXPECT_GT(right - left, 140);
    EXPECT_GT(ink, 800);
  }
}

TEST_F(Builtin, LettersStandApart) {
  // Count 8-connected blobs of silver per line: one per letter, two for i and !.
  for (const TextLine& line : kTextLines) {
    // Pixels are marked as a blob is filled, so the scan starts a new count only at ink that no
    // earlier blob of this line contains.
    std::vector<bool> seen(230 * 100, false);
    int parts = 0;
    for (int y = line.top; y <= line.bottom; ++y)
      for (int x = 0; x < 230; ++x) {
        if (pic().at(x, y) != kSilver || seen[std::size_t(y) * 230 + x]) continue;
        ++parts;
        std::vector<std::pair<int, int>> todo = {{x, y}};
        while (!todo.empty()) {
          auto [px, py] = todo.back();
          todo.pop_back();
          if (px < 0 || py < 0 || px >= 230 || py >= 100) continue;
          if (seen[std::size_t(py) * 230 + px] || pic().at(px, py) != kSilver) continue;
          seen[std::size_t(py) * 230 + px] = true;
          // Diagonal contact joins ink here, so two letters touching by a single corner count as
          // one part and the total falls short. The centre is pushed again too, but it is already
          // marked and is dropped.
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) todo.push_back({px + dx, py + dy});
        }
      }
    EXPECT_EQ(parts, line.parts) << "line at " << line.top;
  }
}

// ---------------------------------------------------------------- sprites and logos

struct Masked {
  // The mask is found by adding "mask" to this name.
  const char* name;
  int width, height;
};
// The first entry serves as the reference when the colour tables are compared.
const Masked kSprites[] = {
    {"sprite1", 147, 72}, {"sprite2", 198, 66}, {"sprite3", 179, 108}, {"sprite4", 157, 106}, {"sprite5", 150, 79}};
const Masked kLogos[] = {{"logo1", 150, 58}, {"logo2", 269, 104}};

class MaskedPicture : public ::testing::TestWithParam<Masked> {};

// The table's order fixes the meaning of the mask indices used in the tests below: 0 is black and
// opaque, 1 is white and transparent.
TEST_P(MaskedPicture, MaskHasItsSizeAndTheBlackWhiteTable) {
  const BmpFile mask = load(std::string(GetParam().name) + "mask");
  EXPECT_EQ(mask.width, GetParam().width);
  EXPECT_EQ(mask.height, GetParam().height);
  EXPECT_EQ(mask.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
}

TEST_P(MaskedPicture, PictureIsBlackWhereverTheMaskIsWhite) {
  const BmpFile pic = load(GetParam().name);
  const BmpFile mask = load(std::string(GetParam().name) + "mask");
  // With equal sizes, one running index names the same place in picture and mask.
  ASSERT_EQ(pic.pixels.size(), mask.pixels.size());
  // The count below compares indices, so index 0 has to be black. Another index that also happened
  // to be black would still count as wrong.
  ASSERT_EQ(pic.palette.at(0), (Rgb{0, 0, 0}));
  int wrong = 0;
  for (std::size_t i = 0; i < pic.pixels.size(); ++i) wrong += mask.pixels[i] == 1 && pic.pixels[i] != 0;
  EXPECT_EQ(wrong, 0);
}

// The outermost row or column on all four sides must be free of the shape, so an outline cut off
// by the bitmap's edge fails.
TEST_P(MaskedPicture, MaskMarginIsTransparent) {
  const BmpFile mask = load(std::string(GetParam().name) + "mask");
  for (int x = 0; x < mask.width; ++x) {
    EXPECT_EQ(mask.at(x, 0), 1) << "top, x " << x;
    EXPECT_EQ(mask.at(x, mask.height - 1), 1) << "bottom, x " << x;
  }
  for (int y = 0; y < mask.height; ++y) {
    EXPECT_EQ(mask.at(0, y), 1) << "left, y " << y;
    EXPECT_EQ(mask.at(mask.width - 1, y), 1) << "right, y " << y;
  }
}

TEST_P(MaskedPicture, ShapeIsReallyDrawnAndFillsItsBitmap) {
  const BmpFile mask = load(std::string(GetParam().name) + "mask");
  int opaque = 0, min_x = 1 << 20, max_x = -1, min_y = 1 << 20, max_y = -1;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (mask.at(x, y) == 0) {
        ++opaque;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
  const double area = double(opaque) / (mask.width * mask.height);
  // An empty mask has area 0 and fails here. For sprite1, with 147 * 72 = 10584 pixels, the opaque
  // count must lie between 1588 and 9525.
  EXPECT_GT(area, 0.15);
  EXPECT_LT(area, 0.9);
  // Scaled to fit: the shape reaches across its bitmap one way or the other.
  const bool spans_width = max_x - min_x + 1 >= mask.width * 0.85;
  // One direction is enough, since a shape that keeps its proportions may fill only one. For
  // sprite1 that means 125 columns or 62 rows.
  const bool spans_height = max_y - min_y + 1 >= mask.height * 0.85;
  EXPECT_TRUE(spans_width || spans_height) << min_x << ".." << max_x << " x " << min_y << ".." << max_y;
  // One solid shape, not scattered specks: the largest 4-connected blob holds nearly all.
  std::vector<bool> seen(mask.pixels.size(), false);
  int largest = 0;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      if (mask.at(x, y) != 0 || seen[std::size_t(y) * mask.width + x]) continue;
      int size = 0;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
        const std::size_t k = std::size_t(py) * mask.width + px;
        // Transparent pixels end the fill and are never marked, so size counts opaque pixels only,
        // each once.
        if (seen[k] || mask.pixels[k] != 0) continue;
        seen[k] = true;
        ++size;
        todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
      }
      largest = std::max(largest, size);
    }
  // Small detached parts are allowed: of 4000 opaque pixels, the largest blob must hold more than
  // 3600.
  EXPECT_GT(largest, opaque * 0.9);
}

TEST_P(MaskedPicture, PictureIsShadedWithManyColours) {
  const BmpFile pic = load(GetParam().name);
  const BmpFile mask = load(std::string(GetParam().name) + "mask");
  std::set<int> used;
  // Only pixels that show through the mask count, so the black surround cannot add to the number.
  // At least 25 different indices are needed.
  for (std::size_t i = 0; i < pic.pixels.size(); ++i)
    if (mask.pixels[i] == 0) used.insert(pic.pixels[i]);
  EXPECT_GT(used.size(), 24u);
}

INSTANTIATE_TEST_SUITE_P(Sprites, MaskedPicture, ::testing::ValuesIn(kSprites),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Logos, MaskedPicture, ::testing::ValuesIn(kLogos),
                         [](const auto& info) { return std::string(info.param.name); });

// The list must not be empty, as its first entry is loaded unconditionally. A failed ASSERT leaves
// only this helper, which therefore has to return void.
void expect_one_table(const Masked* begin, const Masked* end) {
  const BmpFile first = load(begin->name);
  ASSERT_EQ(first.palette.size(), 256u);
  EXPECT_EQ(first.palette[0], (Rgb{0, 0, 0}));
  for (const Masked* m = begin + 1; m != end; ++m) EXPECT_EQ(load(m->name).palette, first.palette) << m->name;
}

TEST(ArtPalettes, TheFiveAircraftShareOneTable) { expect_one_table(std::begin(kSprites), std::end(kSprites)); }

TEST(ArtPalettes, TheTwoLogosShareOneTable) { expect_one_table(std::begin(kLogos), std::end(kLogos)); }

// Share of a sprite's opaque pixels whose colour passes the test.
template <class Test>
double share(const std::string& name, Test test) {
  // The name must have a mask file beside it, so this works for sprites and logos but not for the
  // built-in picture.
  const BmpFile pic = load(name);
  const BmpFile mask = load(name + "mask");
  int opaque = 0, passing = 0;
  for (std::size_t i = 0; i < pic.pixels.size(); ++i) {
    if (mask.pixels[i] != 0) continue;
    ++opaque;
    const Rgb c = pic.palette.at(pic.pixels[i]);
    passing += test(c[0], c[1], c[2]);
  }
  // A mask without opaque pixels gives 0 instead of a division by zero, and so fails the lower
  // limits below.
  return opaque ? double(passing) / opaque : 0;
}

// The colour tests compare channels with each other, so light and dark shades of one paint can
// both pass. Here (100, 150, 200) passes, while white fails because its blue does not exceed its
// red.
bool pale_blue(int r, int g, int b) { return b > r + 20 && b >= g && b >= 150; }
// The limit on the sum keeps lighter blues out: (20, 30, 80) adds up to 130 and passes, (100, 150,
// 200) adds up to 450 and fails.
bool dark_blue(int r, int g, int b) { return b > r + 30 && b > g + 20 && r + g + b < 330; }
bool green(int r, int g, int b) { return g > r + 10 && g > b + 10; }
// No pixel can pass as both green and earth: green needs g above r + 10, earth needs g at most r +
// 5. For example, (120, 100, 60) is earth only.
bool earth(int r, int g, int b) { return r > b + 20 && g > b + 10 && r >= g - 5; }

TEST(ArtColours, EachAircraftWearsItsColours) {
  EXPECT_GT(share("sprite1", pale_blue), 0.3);
  EXPECT_GT(share("sprite2", green), 0.5);
  EXPECT_GT(share("sprite5", dark_blue), 0.4);
  // Camouflage: both the green and the earth colour cover large parts.
  for (const char* name : {"sprite3", "sprite4"}) {
    // As the two tests exclude each other, passing both means that these colours cover more than
    // 40% of the aircraft between them.
    EXPECT_GT(share(name, green), 0.2) << name;
    EXPECT_GT(share(name, earth), 0.2) << name;
  }
}

}  // namespace
