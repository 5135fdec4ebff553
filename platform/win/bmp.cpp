#include "platform/win/bmp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/win/exceptions.h"
#include "platform/win/hostdirs.h"
#include "platform/win/raster.h"

namespace win {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(); }

constexpr std::size_t kFileHeader = 14;
// Header sizes of the Windows family; any other size from 16 to 64 bytes is
// an OS/2 2.x header, 12 bytes an OS/2 1.x (core) header.
constexpr std::uint32_t kInfo = 40, kV2 = 52, kV3 = 56, kV4 = 108, kV5 = 124, kCore = 12;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Bounds-checked little-endian reads of the headers: every read past the
// bytes is invalid.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  void Need(std::size_t at, std::size_t len) const {
    if (at > n || n - at < len) Invalid();
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return std::uint16_t(p[at] | (p[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return std::uint32_t(p[at]) | (std::uint32_t(p[at + 1]) << 8) | (std::uint32_t(p[at + 2]) << 16) |
           (std::uint32_t(p[at + 3]) << 24);
  }
};

// The headers never reach beyond this: file header, the largest info
// header and the bit masks after a 40-byte one.
constexpr std::size_t kMaxHead = kFileHeader + kV5 + 16;
// A file is read in pieces of this size, so that only the headers and the
// piece being decoded are ever held, whatever the file's length.
constexpr std::size_t kPiece = std::size_t(64) << 10;
// Compressed data is not read beyond this: a valid picture never needs
// more, and a longer file would only cost time.
constexpr std::uint64_t kMaxCompressed = kMaxBmpPixelBytes + (std::uint64_t(1) << 20);

// Where the bytes come from: memory, or an open file read in pieces.
class Source {
 public:
  explicit Source(std::uint64_t size) : m_size(size) {}
  virtual ~Source() = default;
  std::uint64_t Size() const { return m_size; }
  // len bytes from offset at, valid until the next call; invalid beyond
  // the end.
  virtual const std::uint8_t* Get(std::uint64_t at, std::size_t len) = 0;

 protected:
  void Need(std::uint64_t at, std::size_t len) const {
    if (at > m_size || m_size - at < len) Invalid();
  }

 private:
  std::uint64_t m_size;
};

class MemorySource final : public Source {
 public:
  MemorySource(const std::uint8_t* p, std::size_t n) : Source(n), m_p(p) {}
  const std::uint8_t* Get(std::uint64_t at, std::size_t len) override {
    Need(at, len);
    return m_p + at;
  }

 private:
  const std::uint8_t* m_p;
};

class FileSource final : public Source {
 public:
  FileSource(int fd, std::uint64_t size, const std::string& path) : Source(size), m_fd(fd), m_path(path) {}
  const std::uint8_t* Get(std::uint64_t at, std::size_t len) override {
    Need(at, len);
    if (at >= m_at && at - m_at <= m_len && m_len - (at - m_at) >= len) return m_buf.data() + (at - m_at);
    const std::size_t want = std::size_t(std::min<std::uint64_t>(std::max(len, kPiece), Size() - at));
    if (m_buf.size() < want) m_buf.resize(want);
    const long long n = ReadAt(m_fd, m_buf.data(), want, at);
    if (n < 0) throw EFOpenError(m_path);
    m_at = at;
    m_len = std::size_t(n);
    if (m_len < len) Invalid();  // the file shrank meanwhile
    return m_buf.data();
  }

 private:
  int m_fd;
  const std::string& m_path;
  std::vector<std::uint8_t> m_buf;
  std::uint64_t m_at = 0;
  std::size_t m_len = 0;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
    // The bits of a channel must be one run.
    if (bits != 32 && ((m >> shift) & ~((1u << bits) - 1))) Invalid();
  }
  std::uint32_t Get(std::uint32_t px) const {
    if (!mask) return 0;
    const std::uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
  }
};

struct Header {
  long long width = 0, height = 0;
  bool top_down = false;
  int bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t size_image = 0;
  std::uint32_t clr_used = 0;
  bool core = false;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t after = 0;  // first byte after the headers and bit masks
};

Header ParseHeader(const Bytes& b) {
  Header h;
  if (b.n < kFileHeader + 4 || b.p[0] != 'B' || b.p[1] != 'M') Invalid();
  const std::uint32_t size = b.U32(14);
  b.Need(kFileHeader, size);
  const std::size_t end = kFileHeader + size;
  // A field of an OS/2 2.x header is there when the header reaches it.
  auto field = [&](std::size_t at, std::uint32_t dflt) { return at + 4 <= end ? b.U32(at) : dflt; };
  if (size == kCore) {
    h.core = true;
    h.width = b.U16(18);
    h.height = b.U16(20);
    h.bpp = b.U16(24);
  } else if (size >= 16 && size <= kV5) {
    const bool windows = size == kInfo || size == kV2 || size == kV3 || size == kV4 || size == kV5;
    if (!windows && size > 64) Invalid();
    h.width = std::int32_t(b.U32(18));
    h.height = std::int32_t(b.U32(22));
    h.bpp = b.U16(28);
    h.compression = field(30, kRgb);
    h.size_image = field(34, 0);
    h.clr_used = field(46, 0);
    // In OS/2 2.x headers 3 and 4 are Huffman and RLE24 compression.
    if (!windows && h.compression > kRle4) Invalid();
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
      // The masks are fields of a V2 or later header, and follow a 40-byte
      // one; both ways they start at byte 54.
      if (size < kV2) {
        const std::size_t n = h.compression == kAlphaBitFields ? 16 : 12;
        b.Need(end, n);
        h.after = end + n;
      }
      for (int i = 0; i < 3; ++i) h.masks[i] = b.U32(54 + 4 * std::size_t(i));
    }
  } else {
    Invalid();
  }
  if (h.after == 0) h.after = end;

  if (h.height < 0) {
    h.top_down = true;
    h.height = -h.height;
  }
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxBmpSide || h.height > kMaxBmpSide) Invalid();
  if (std::size_t(h.width) * std::size_t(h.height) * 4 > kMaxBmpPixelBytes) Invalid();
  switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Invalid();
  }
  switch (h.compression) {
    case kRgb: break;
    case kRle8: if (h.bpp != 8) Invalid(); break;
    case kRle4: if (h.bpp != 4) Invalid(); break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bpp != 16 && h.bpp != 32) Invalid();
      break;
    default: Invalid();
  }
  return h;
}

// Where decoded indices go: into a paletted bitmap, or through the colour
// table into a 32-bit one.
struct Target {
  Bitmap& bm;
  const std::uint32_t* lut;  // for a 32-bit bitmap
  void Set(std::uint8_t* row, long long x, unsigned v) const {
    switch (bm.Format()) {
      case PixelFormat::Pal8: row[x] = std::uint8_t(v); break;
      case PixelFormat::Xrgb32: reinterpret_cast<std::uint32_t*>(row)[x] = lut[v & 255]; break;
      default:
        if (x & 1) row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (v & 15));
        else row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | ((v & 15) << 4));
    }
  }
};

// Compressed data taken in order, a piece of the source at a time.
class Cursor {
 public:
  Cursor(Source& src, std::uint64_t pos, std::uint64_t end) : m_src(src), m_pos(pos), m_end(end) {}
  std::uint64_t Left() const { return m_end - m_pos; }
  // The next n bytes (n <= Left()).
  const std::uint8_t* Take(std::size_t n) {
    if (m_avail < n) {
      m_avail = std::size_t(std::min<std::uint64_t>(std::max(n, kPiece), Left()));
      m_p = m_src.Get(m_pos, m_avail);
    }
    const std::uint8_t* r = m_p;
    m_p += n;
    m_avail -= n;
    m_pos += n;
    return r;
  }

 private:
  Source& m_src;
  std::uint64_t m_pos, m_end;
  const std::uint8_t* m_p = nullptr;
  std::size_t m_avail = 0;
};

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), literal
// runs, end of line, end of bitmap and delta. What a run draws beyond its
// row (into the row's padding, as common writers encode it) is dropped; a
// run below the last row, a delta beyond the bitmap, or data that ends
// before the last row is invalid. Pixels that the data skips keep index 0.
void DecodeRle(Cursor in, const Header& h, const Target& t) {
  const bool four = h.compression == kRle4;
  long long x = 0, y = 0;
  auto row = [&]() { return t.bm.Scanline(int(h.top_down ? y : h.height - 1 - y)); };
  for (;;) {
    if (in.Left() < 2) {
      if (y >= h.height) return;
      Invalid();
    }
    const std::uint8_t* op = in.Take(2);
    const unsigned a = op[0], c = op[1];
    if (a > 0) {
      if (y >= h.height) Invalid();
      std::uint8_t* r = row();
      const long long n = std::min<long long>(a, std::max<long long>(0, h.width - x));
      for (long long i = 0; i < n; ++i) t.Set(r, x + i, four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
      x += a;
      continue;
    }
    switch (c) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta
        if (in.Left() < 2) Invalid();
        const std::uint8_t* d = in.Take(2);
        x += d[0];
        y += d[1];
        if (x > h.width || y > h.height) Invalid();
        break;
      }
      default: {  // literal run of c pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (c + 1) / 2 : c;
        const std::size_t padded = (bytes + 1) & ~std::size_t(1);
        if (y >= h.height || in.Left() < padded) Invalid();
        const std::uint8_t* v = in.Take(padded);
        std::uint8_t* r = row();
        const long long n = std::min<long long>(c, std::max<long long>(0, h.width - x));
        for (long long i = 0; i < n; ++i)
          t.Set(r, x + i, four ? ((i & 1) ? (v[i / 2] & 15) : (v[i / 2] >> 4)) : v[i]);
        x += c;
        break;
      }
    }
  }
}

std::unique_ptr<Bitmap> Decode(Source& src, BmpPalette want) {
  // The headers, copied: the source's pieces do not outlive the next read.
  std::uint8_t head[kMaxHead];
  const std::size_t head_len = std::size_t(std::min<std::uint64_t>(src.Size(), kMaxHead));
  if (head_len > 0) std::memcpy(head, src.Get(0, head_len), head_len);
  const Bytes b{head, head_len};
  const Header h = ParseHeader(b);
  const int w = int(h.width), ht = int(h.height);
  const std::uint64_t size = src.Size();

  // The colour table.
  RGBQuad palette[256] = {};
  std::size_t count = 0;
  std::uint64_t data_at = h.after;
  const std::uint32_t off = b.U32(10);
  if (h.bpp <= 8) {
    const std::size_t full = std::size_t(1) << h.bpp;
    const std::size_t entry = h.core ? 3 : 4;
    count = h.clr_used ? h.clr_used : full;
    if (count > full) Invalid();
    // Core headers have no count; their table may be cut short by the pixels.
    if (h.core && off >= h.after && (off - h.after) / entry < count) count = (off - h.after) / entry;
    const std::uint8_t* table = src.Get(h.after, count * entry);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = table + i * entry;
      palette[i] = RGBQuad{e[0], e[1], e[2], 0};
    }
    data_at = h.after + count * entry;
  }
  if (off != 0) {
    if (off < h.after || off > size) Invalid();
    data_at = off;
  }

  PixelFormat format = PixelFormat::Xrgb32;
  bool invert = false;
  if (h.bpp == 1) {
    const RGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
    if (count == 2 && palette[0] == black && palette[1] == white) format = PixelFormat::Mono1;
    else if (count == 2 && palette[0] == white && palette[1] == black) {
      format = PixelFormat::Mono1;
      invert = true;
    } else {
      format = PixelFormat::Pal4;
    }
  } else if (h.bpp == 4) {
    format = PixelFormat::Pal4;
  } else if (h.bpp == 8) {
    format = PixelFormat::Pal8;
  }
  // Monochrome pictures take their colours from the device context at each
  // transfer, so they stay as they are in either form.
  const bool paletted = format == PixelFormat::Pal4 || format == PixelFormat::Pal8;
  if (paletted && want == BmpPalette::kExpand) format = PixelFormat::Xrgb32;
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = raster::Xrgb(palette[i]);

  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  const std::size_t stride = (std::size_t(w) * std::size_t(h.bpp) + 31) / 32 * 4;
  const std::size_t row_bytes = (std::size_t(w) * std::size_t(h.bpp) + 7) / 8;
  // The pixels must be in the file before room is made for them; the last
  // row may lack its padding.
  if (!rle && (data_at > size || size - data_at < std::uint64_t(stride) * std::uint64_t(ht - 1) + row_bytes))
    Invalid();
  // Compressed data holds at least its end of bitmap.
  if (rle && (data_at > size || size - data_at < 2)) Invalid();

  auto bm = std::make_unique<Bitmap>(w, ht, format);
  if (format == PixelFormat::Pal4 || format == PixelFormat::Pal8) {
    auto& pal = bm->Palette();
    std::fill(pal.begin(), pal.end(), RGBQuad{});
    std::copy(palette, palette + count, pal.begin());
    bm->SetPaletteSize(int(count));
  }
  const Target target{*bm, lut};

  if (rle) {
    // Pixels the data skips show colour 0.
    if (format == PixelFormat::Xrgb32 && lut[0] != 0)
      for (int y = 0; y < ht; ++y) raster::FillRow(reinterpret_cast<std::uint32_t*>(bm->Scanline(y)), lut[0], w);
    std::uint64_t end = std::max(data_at, std::min(size, kMaxCompressed));
    if (h.size_image && end - data_at > h.size_image) end = data_at + h.size_image;
    DecodeRle(Cursor(src, data_at, end), h, target);
    return bm;
  }

  Channel red, green, blue;
  if (h.bpp == 16 || h.bpp == 32) {
    std::uint32_t m[3];
    if (h.compression == kRgb) {
      if (h.bpp == 16) m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
      else m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
    } else {
      std::copy(h.masks, h.masks + 3, m);
      if (h.bpp == 16 && ((m[0] | m[1] | m[2]) >> 16)) Invalid();
    }
    red = Channel(m[0]);
    green = Channel(m[1]);
    blue = Channel(m[2]);
  }

  for (int r = 0; r < ht; ++r) {
    const std::uint8_t* s = src.Get(data_at + std::uint64_t(r) * stride, row_bytes);
    std::uint8_t* d = bm->Scanline(h.top_down ? r : ht - 1 - r);
    auto* px = reinterpret_cast<std::uint32_t*>(d);
    switch (h.bpp) {
      case 1:
        if (format == PixelFormat::Mono1) {
          for (std::size_t i = 0; i < row_bytes; ++i) d[i] = invert ? std::uint8_t(~s[i]) : s[i];
        } else if (format == PixelFormat::Xrgb32) {
          raster::ExpandMono(s, 0, px, w, lut[0], lut[1]);
        } else {
          for (int x = 0; x < w; ++x) target.Set(d, x, (s[x >> 3] >> (7 - (x & 7))) & 1);
        }
        break;
      case 4:
      case 8:
        if (format == PixelFormat::Xrgb32) {
          if (h.bpp == 8) raster::ExpandPal8(s, 0, px, w, lut);
          else raster::ExpandPal4(s, 0, px, w, lut);
        } else {
          std::memcpy(d, s, row_bytes);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x)
          px[x] = (std::uint32_t(s[3 * x + 2]) << 16) | (std::uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
        break;
      case 16:
      case 32:
        for (int x = 0; x < w; ++x) {
          std::uint32_t v;
          if (h.bpp == 16) v = std::uint32_t(s[2 * x] | (s[2 * x + 1] << 8));
          else v = std::uint32_t(s[4 * x]) | (std::uint32_t(s[4 * x + 1]) << 8) |
                   (std::uint32_t(s[4 * x + 2]) << 16) | (std::uint32_t(s[4 * x + 3]) << 24);
          px[x] = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
        }
        break;
    }
  }
  // The unused bits at the end of a monochrome row stay clear.
  if (format == PixelFormat::Mono1 && (w & 7)) {
    const std::uint8_t keep = std::uint8_t(0xFF << (8 - (w & 7)));
    for (int y = 0; y < ht; ++y) bm->Scanline(y)[w >> 3] &= keep;
  }
  return bm;
}

}  // namespace

std::unique_ptr<Bitmap> ReadBmp(const std::uint8_t* data, std::size_t size, BmpPalette palette) {
  if (!data) Invalid();
  MemorySource src(data, size);
  return Decode(src, palette);
}

std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path, BmpPalette palette) {
  struct stat st;
  const int fd = OpenRegularFile(path, st);
  if (fd < 0) throw EFOpenError(path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  FileSource src(fd, std::uint64_t(st.st_size), path);
  return Decode(src, palette);
}

std::vector<std::uint8_t> WriteBmp(const Bitmap& bm) {
  int bpp = 24;
  switch (bm.Format()) {
    case PixelFormat::Mono1: bpp = 1; break;
    case PixelFormat::Pal4: bpp = 4; break;
    case PixelFormat::Pal8: bpp = 8; break;
    case PixelFormat::Xrgb32: bpp = 24; break;
  }
  const int w = bm.Width(), h = bm.Height();
  const std::size_t colours = bpp <= 8 ? std::size_t(bm.PaletteSize()) : 0;
  const std::size_t stride = (std::size_t(w) * std::size_t(bpp) + 31) / 32 * 4;
  const std::size_t off = kFileHeader + kInfo + colours * 4;
  std::vector<std::uint8_t> out(off + stride * std::size_t(h), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, std::uint32_t(out.size()));
  put32(10, std::uint32_t(off));
  put32(14, kInfo);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  put16(26, 1);
  put16(28, std::uint32_t(bpp));
  put32(34, std::uint32_t(stride * std::size_t(h)));
  put32(46, std::uint32_t(colours));
  for (std::size_t i = 0; i < colours; ++i) {
    const RGBQuad& q = bm.Palette()[i];
    out[54 + 4 * i] = q.blue;
    out[55 + 4 * i] = q.green;
    out[56 + 4 * i] = q.red;
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = out.data() + off + std::size_t(h - 1 - y) * stride;
    const std::uint8_t* s = bm.Scanline(y);
    if (bpp == 24) {
      const auto* px = reinterpret_cast<const std::uint32_t*>(s);
      for (int x = 0; x < w; ++x) {
        d[3 * x] = std::uint8_t(px[x]);
        d[3 * x + 1] = std::uint8_t(px[x] >> 8);
        d[3 * x + 2] = std::uint8_t(px[x] >> 16);
      }
    } else {
      std::memcpy(d, s, (std::size_t(w) * std::size_t(bpp) + 7) / 8);
    }
  }
  return out;
}

}  // namespace win
