#include "platform/win/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/win/exceptions.h"

namespace win {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(); }

constexpr std::size_t kFileHeader = 14;
// Header sizes of the Windows family; any other size from 16 to 64 bytes is
// an OS/2 2.x header, 12 bytes an OS/2 1.x (core) header.
constexpr std::uint32_t kInfo = 40, kV2 = 52, kV3 = 56, kV4 = 108, kV5 = 124, kCore = 12;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Bounds-checked little-endian reads: every read past the data is invalid.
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

void SetIndex(Bitmap& bm, std::uint8_t* row, long long x, unsigned v) {
  if (bm.Format() == PixelFormat::Pal8) {
    row[x] = std::uint8_t(v);
  } else if (x & 1) {
    row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (v & 15));
  } else {
    row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | ((v & 15) << 4));
  }
}

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), literal
// runs, end of line, end of bitmap and delta. A run that reaches beyond its
// row or below the last row, or data that ends before the last row, is
// invalid. Pixels that the data skips keep index 0.
void DecodeRle(const Bytes& b, std::size_t pos, std::size_t end, const Header& h, Bitmap& bm) {
  const bool four = h.compression == kRle4;
  long long x = 0, y = 0;
  auto row = [&]() { return bm.Scanline(int(h.top_down ? y : h.height - 1 - y)); };
  for (;;) {
    if (end - pos < 2) {
      if (y >= h.height) return;
      Invalid();
    }
    const unsigned a = b.p[pos], c = b.p[pos + 1];
    pos += 2;
    if (a > 0) {
      if (y >= h.height || x + a > h.width) Invalid();
      std::uint8_t* r = row();
      for (unsigned i = 0; i < a; ++i)
        SetIndex(bm, r, x + i, four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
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
        if (end - pos < 2) Invalid();
        x += b.p[pos];
        y += b.p[pos + 1];
        pos += 2;
        if (x > h.width || y > h.height) Invalid();
        break;
      }
      default: {  // literal run of c pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (c + 1) / 2 : c;
        const std::size_t padded = (bytes + 1) & ~std::size_t(1);
        if (y >= h.height || x + c > h.width || end - pos < padded) Invalid();
        std::uint8_t* r = row();
        for (unsigned i = 0; i < c; ++i) {
          const unsigned v = four ? ((i & 1) ? (b.p[pos + i / 2] & 15) : (b.p[pos + i / 2] >> 4)) : b.p[pos + i];
          SetIndex(bm, r, x + i, v);
        }
        x += c;
        pos += padded;
        break;
      }
    }
  }
}

}  // namespace

std::unique_ptr<Bitmap> ReadBmp(const std::uint8_t* data, std::size_t size) {
  if (!data) Invalid();
  const Bytes b{data, size};
  const Header h = ParseHeader(b);
  const int w = int(h.width), ht = int(h.height);

  // The colour table.
  RGBQuad palette[256] = {};
  std::size_t count = 0;
  std::size_t data_at = h.after;
  if (h.bpp <= 8) {
    const std::size_t full = std::size_t(1) << h.bpp;
    const std::size_t entry = h.core ? 3 : 4;
    count = h.clr_used ? h.clr_used : full;
    if (count > full) Invalid();
    const std::uint32_t off = b.U32(10);
    // Core headers have no count; their table may be cut short by the pixels.
    if (h.core && off >= h.after && (off - h.after) / entry < count) count = (off - h.after) / entry;
    b.Need(h.after, count * entry);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = data + h.after + i * entry;
      palette[i] = RGBQuad{e[0], e[1], e[2], 0};
    }
    data_at = h.after + count * entry;
  }
  const std::uint32_t off = b.U32(10);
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
  auto bm = std::make_unique<Bitmap>(w, ht, format);
  if (format == PixelFormat::Pal4 || format == PixelFormat::Pal8) {
    auto& pal = bm->Palette();
    std::fill(pal.begin(), pal.end(), RGBQuad{});
    std::copy(palette, palette + count, pal.begin());
    bm->SetPaletteSize(int(count));
  }

  if (h.compression == kRle8 || h.compression == kRle4) {
    std::size_t end = size;
    if (h.size_image && size - data_at > h.size_image) end = data_at + h.size_image;
    DecodeRle(b, data_at, end, h, *bm);
    return bm;
  }

  const std::size_t stride = (std::size_t(w) * std::size_t(h.bpp) + 31) / 32 * 4;
  const std::size_t row_bytes = (std::size_t(w) * std::size_t(h.bpp) + 7) / 8;
  // The last row may lack its padding.
  b.Need(data_at, stride * std::size_t(ht - 1) + row_bytes);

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
    const std::uint8_t* s = data + data_at + std::size_t(r) * stride;
    std::uint8_t* d = bm->Scanline(h.top_down ? r : ht - 1 - r);
    switch (h.bpp) {
      case 1:
        if (format == PixelFormat::Mono1) {
          for (std::size_t i = 0; i < row_bytes; ++i) d[i] = invert ? std::uint8_t(~s[i]) : s[i];
        } else {
          for (int x = 0; x < w; ++x) SetIndex(*bm, d, x, (s[x >> 3] >> (7 - (x & 7))) & 1);
        }
        break;
      case 4:
      case 8:
        std::memcpy(d, s, row_bytes);
        break;
      case 24: {
        auto* px = reinterpret_cast<std::uint32_t*>(d);
        for (int x = 0; x < w; ++x)
          px[x] = (std::uint32_t(s[3 * x + 2]) << 16) | (std::uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
        break;
      }
      case 16:
      case 32: {
        auto* px = reinterpret_cast<std::uint32_t*>(d);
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
  }
  // The unused bits at the end of a monochrome row stay clear.
  if (format == PixelFormat::Mono1 && (w & 7)) {
    const std::uint8_t keep = std::uint8_t(0xFF << (8 - (w & 7)));
    for (int y = 0; y < ht; ++y) bm->Scanline(y)[w >> 3] &= keep;
  }
  return bm;
}

std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer does not hang the open;
  // anything but a regular file is refused after it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw EFOpenError(path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(path);
  }
  // A valid picture never needs more than its pixels and headers; the rest
  // of a larger file is not read.
  constexpr std::size_t kMaxRead = kMaxBmpPixelBytes + (std::size_t(1) << 20);
  const std::size_t want = std::min<std::size_t>(std::size_t(st.st_size), kMaxRead);
  std::vector<std::uint8_t> buf;
  try {
    buf.resize(want);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    throw EOutOfMemory();
  }
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buf.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      throw EFOpenError(path);
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += std::size_t(n);
  }
  ::close(fd);
  return ReadBmp(buf.data(), got);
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
