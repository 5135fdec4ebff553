#include "platform/win/gdi.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/win/exceptions.h"
#include "platform/win/raster.h"

namespace win {

namespace {

int BitsPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Mono1: return 1;
    case PixelFormat::Pal4: return 4;
    case PixelFormat::Pal8: return 8;
    case PixelFormat::Xrgb32: return 32;
  }
  return 32;
}

// The sixteen colours of the standard VGA palette, the default of a 4-bit
// bitmap.
constexpr RGBQuad kVga16[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

// Bitmaps are told apart by number, so that a record of a copy onto one
// never matches a later bitmap made at the same address.
std::uint64_t NextBitmapId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Bitmap::Bitmap(int width, int height, PixelFormat format)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_format(format),
      m_id(NextBitmapId()) {
  const int bits = BitsPerPixel(format);
  // Rows of paletted and monochrome bitmaps are padded to 32 bits, as in
  // bitmap files; 32-bit rows are exactly the pixels.
  const std::size_t row_bits = std::size_t(m_width) * std::size_t(bits);
  m_stride = int((row_bits + 31) / 32 * 4);
  try {
    m_pixels.assign(std::size_t(m_stride) * std::size_t(m_height), 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
  m_bits = m_pixels.data();
  switch (format) {
    case PixelFormat::Mono1:
      m_palette[1] = RGBQuad{255, 255, 255, 0};
      m_palette_size = 2;
      break;
    case PixelFormat::Pal4:
      std::copy(std::begin(kVga16), std::end(kVga16), m_palette.begin());
      m_palette_size = 16;
      break;
    case PixelFormat::Pal8:
      m_palette_size = 256;
      break;
    case PixelFormat::Xrgb32:
      break;
  }
}

Bitmap::Bitmap(int width, int height, std::uint8_t* bits, std::shared_ptr<void> holder)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_format(PixelFormat::Xrgb32),
      m_stride(m_width * 4),
      m_holder(std::move(holder)),
      m_bits(bits),
      m_id(NextBitmapId()) {}

// 32-bit bitmaps are their own expansion; monochrome ones have none, since
// they take their colours from the device context at each transfer.
const Bitmap* Bitmap::Expanded() const {
  if (m_format == PixelFormat::Xrgb32) return this;
  if (m_format == PixelFormat::Mono1) return nullptr;
  if (!m_expanded) {
    auto out = std::make_unique<Bitmap>(m_width, m_height, PixelFormat::Xrgb32);
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = raster::Xrgb(m_palette[i]);
    for (int y = 0; y < m_height; ++y) {
      auto* d = reinterpret_cast<std::uint32_t*>(out->Scanline(y));
      if (m_format == PixelFormat::Pal8) raster::ExpandPal8(Scanline(y), 0, d, m_width, lut);
      else raster::ExpandPal4(Scanline(y), 0, d, m_width, lut);
    }
    m_expanded = std::move(out);
  }
  return m_expanded.get();
}

void Bitmap::Changed() {
  m_expanded.reset();
  const IntRect all{0, 0, m_width, m_height};
  Wrote(all);
  if (m_tracks_changes) m_changes.Add(all);
}

int DC::Width() const {
  if (m_bitmap) return m_bitmap->Width();
  if (m_device) return m_device->Width();
  return 0;
}

int DC::Height() const {
  if (m_bitmap) return m_bitmap->Height();
  if (m_device) return m_device->Height();
  return 0;
}

}  // namespace win
