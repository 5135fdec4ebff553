/*
 * Translates rows of pixels between an X server's stored format and 0x00RRGGBB words. Of checks
 * the server's description of a visual and builds a layout from it; the constructor then works out
 * each channel's shift and width and fills lookup tables, so that converting a pixel takes only
 * shifts, masks and table reads. ToXrgb and FromXrgb go through Load and Store for the byte order,
 * or copy a whole row where the stored form already matches.
 */
#include "platform/backend/qt/x11_pixels.h"

#include <bit>
#include <cstring>

namespace backend::qt {

namespace {
constexpr int kMaxChannelBits = 16;

// A channel of b bits to 8: the high bits, or the value repeated to fill
// 8 bits, so that full scale stays full scale and 8 bits come back exact.
std::uint8_t To8(std::uint32_t v, int b) {
  if (b >= 8) return std::uint8_t(v >> (b - 8));
  // With b = 5, v = 16 (10000) is repeated to 1000010000, and the top 8 of those 10 bits give 132.
  // From8 takes 132 >> 3 back to 16.
  std::uint32_t out = 0;
  int have = 0;
  while (have < 8) {
    out = (out << b) | v;
    have += b;
  }
  return std::uint8_t(out >> (have - 8));
}

// The reverse of To8: a narrow channel keeps the high bits, a wide one repeats the byte so that
// 255 becomes full scale. For b = 10, 255 gives 0xFFFF >> 6 = 1023.
std::uint32_t From8(std::uint32_t c, int b) {
  if (b <= 8) return c >> (8 - b);
  std::uint32_t out = 0;
  int have = 0;
  while (have < b) {
    out = (out << 8) | c;
    have += 8;
  }
  return out >> (have - b);
}
}  // namespace

PixelLayout::PixelLayout(std::uint32_t red, std::uint32_t green, std::uint32_t blue, int depth, int bpp,
                         int pad, bool msb)
    : m_depth(depth), m_bpp(bpp), m_pad(pad), m_msb(msb) {
  const std::uint32_t masks[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    Channel& c = m_ch[std::size_t(i)];
    c.shift = masks[i] ? std::countr_zero(masks[i]) : 0;
    c.bits = std::popcount(masks[i]);
    c.to8.resize(std::size_t(1) << c.bits);
    for (std::uint32_t v = 0; v < c.to8.size(); ++v) c.to8[v] = To8(v, c.bits);
    // These entries are already shifted into place, so FromXrgb only has to OR them together: with
    // a red mask of 0xF800, 255 becomes 31 << 11 = 0xF800.
    for (std::uint32_t v = 0; v < 256; ++v) c.from8[v] = c.bits ? From8(v, c.bits) << c.shift : 0;
  }
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. At depth 32 with the
  // channels in the low 24 bits, the fill is 0xFF000000, so written pixels stay opaque where those
  // bits are alpha.
  const std::uint32_t depth_mask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
  m_fill = depth_mask & ~(red | green | blue);
  // The plain copy requires m_fill to be 0: a depth 32 visual with these same masks needs its
  // spare bits set and takes the generic path.
  if (bpp == 32 && !msb && m_fill == 0 && red == 0xFF0000u && green == 0xFF00u && blue == 0xFFu) m_kind = Kind::Xrgb32;
}

std::optional<PixelLayout> PixelLayout::Of(const xcb_setup_t* setup, const xcb_screen_t* screen,
                                           xcb_visualid_t visual, std::uint8_t depth, std::string& why) {
  int bpp = 0, pad = 0;
  // If no format has this depth, bpp stays 0 and the check below rejects it.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth != depth) continue;
    bpp = f.data->bits_per_pixel;
    pad = f.data->scanline_pad;
  }
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    why = "pixels of depth " + std::to_string(depth) + " are stored in " + std::to_string(bpp) + " bits";
    return std::nullopt;
  }
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != visual) continue;
      const xcb_visualtype_t& t = *v.data;
      if (t._class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        why = "the root window's visual is not TrueColor (depth " + std::to_string(depth) + ")";
        return std::nullopt;
      }
      const std::uint32_t masks[3] = {t.red_mask, t.green_mask, t.blue_mask};
      for (std::uint32_t m : masks) {
        // Each channel one run of bits, within the stored pixel.
        const int b = std::popcount(m);
        // Moved down to bit 0, an unbroken run plus one is a power of two: 0xF800 gives 31 + 1 = 1
        // << 5, while 101 in binary gives 6, not 4. The width limit also bounds each to8 table to
        // 65536 entries.
        const bool run = m && b <= kMaxChannelBits && (m >> std::countr_zero(m)) + 1 == (1u << b);
        if (!run || (bpp < 32 && (m >> bpp) != 0)) {
          why = "the root window's colour masks are unusual";
          return std::nullopt;
        }
      }
      return PixelLayout(t.red_mask, t.green_mask, t.blue_mask, depth, bpp, pad,
                         setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);
    }
  }
  why = "the root window's visual is not listed";
  return std::nullopt;
}

std::size_t PixelLayout::Stride(int w) const {
  // Rounds the row up to whole padding units: 3 pixels of 24 bits are 72 bits, which a pad of 32
  // makes 96, or 12 bytes.
  const std::size_t bits = std::size_t(w) * std::size_t(m_bpp);
  const std::size_t pad = std::size_t(m_pad > 0 ? m_pad : 8);
  return (bits + pad - 1) / pad * pad / 8;
}

// Assembled byte by byte, so p needs no alignment and the host's own byte order does not matter.
std::uint32_t PixelLayout::Load(const std::uint8_t* p) const {
  switch (m_bpp) {
    case 8: return p[0];
    case 16: return m_msb ? (std::uint32_t(p[0]) << 8 | p[1]) : (std::uint32_t(p[1]) << 8 | p[0]);
    case 24:
      return m_msb ? (std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2])
                   : (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
    default:
      return m_msb ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                   : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
  }
}

void PixelLayout::Store(std::uint8_t* p, std::uint32_t v) const {
  const int bytes = m_bpp / 8;
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (m_msb ? bytes - 1 - i : i);
    p[i] = std::uint8_t(v >> shift);
  }
}

void PixelLayout::ToXrgb(const std::uint8_t* row, std::uint32_t* out, int n) const {
  if (m_kind == Kind::Xrgb32) {
    std::memcpy(out, row, std::size_t(n) * 4);
    // The top byte is outside the channels and may hold anything, but the surfaces' words keep it
    // 0.
    for (int x = 0; x < n; ++x) out[x] &= 0x00FFFFFFu;
    return;
  }
  const int bytes = m_bpp / 8;
  const Channel &r = m_ch[0], &g = m_ch[1], &b = m_ch[2];
  const std::uint32_t rm = (1u << r.bits) - 1u, gm = (1u << g.bits) - 1u, bm = (1u << b.bits) - 1u;
  for (int x = 0; x < n; ++x, row += bytes) {
    const std::uint32_t v = Load(row);
    out[x] = std::uint32_t(r.to8[(v >> r.shift) & rm]) << 16 | std::uint32_t(g.to8[(v >> g.shift) & gm]) << 8 |
             b.to8[(v >> b.shift) & bm];
  }
}

void PixelLayout::FromXrgb(const std::uint32_t* in, std::uint8_t* row, int n) const {
  if (m_kind == Kind::Xrgb32) {
    std::memcpy(row, in, std::size_t(n) * 4);
    return;
  }
  const int bytes = m_bpp / 8;
  const Channel &r = m_ch[0], &g = m_ch[1], &b = m_ch[2];
  for (int x = 0; x < n; ++x, row += bytes) {
    const std::uint32_t c = in[x];
    // In a 5-6-5 layout 0xFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    Store(row, m_fill | r.from8[(c >> 16) & 0xFF] | g.from8[(c >> 8) & 0xFF] | b.from8[c & 0xFF]);
  }
}

}  // namespace backend::qt
