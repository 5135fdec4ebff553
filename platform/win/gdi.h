#pragma once
// The raster core: bitmaps, device contexts and block transfers with raster
// operations. It owns every pixel the programs draw.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/rect.h"

namespace win {

using DWORD = std::uint32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

inline constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return COLORREF(r & 255) | (COLORREF(g & 255) << 8) | (COLORREF(b & 255) << 16);
}

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD BLACKNESS = 0x00000042;

enum class PixelFormat { Mono1, Pal4, Pal8, Xrgb32 };

struct RGBQuad {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};

// Pixels in memory, top-down rows. 32-bit pixels are 0x00RRGGBB words,
// the layout the display backends present without conversion.
class Bitmap {
 public:
  Bitmap(int width, int height, PixelFormat format);
  // A 32-bit bitmap over zeroed memory that something else provides (a
  // segment a display reads): bits holds width * 4 * height bytes and
  // holder keeps them alive for the bitmap's life.
  Bitmap(int width, int height, std::uint8_t* bits, std::shared_ptr<void> holder);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  PixelFormat Format() const { return m_format; }
  int Stride() const { return m_stride; }  // bytes per row
  std::uint8_t* Scanline(int y) { return m_bits + std::size_t(y) * m_stride; }
  const std::uint8_t* Scanline(int y) const { return m_bits + std::size_t(y) * m_stride; }
  std::uint8_t* Bits() { return m_bits; }
  std::array<RGBQuad, 256>& Palette() { return m_palette; }
  const std::array<RGBQuad, 256>& Palette() const { return m_palette; }
  int PaletteSize() const { return m_palette_size; }
  void SetPaletteSize(int n) { m_palette_size = n; }
  // A 32-bit copy of a paletted picture, kept so that a picture drawn every
  // tick is not expanded every tick; rebuilt when marked stale.
  const Bitmap* Expanded() const;
  // Pixels written outside the raster core (through Scanline or Bits) are
  // announced here: the expansion is stale and every pixel counts as drawn.
  void Changed();

  // A presented bitmap (a window's surface) records the bounds of the
  // pixels that each drawing call changed, until the presenter takes them.
  void TrackChanges() { m_tracks_changes = true; }
  bool TracksChanges() const { return m_tracks_changes; }
  RectList& Changes() { return m_changes; }

  // --- kept by the raster core ---
  // What the last plain copy from this bitmap onto a presented bitmap left
  // there: the target's area holds this bitmap's pixels moved by (dx, dy),
  // except where this bitmap was drawn since (Drawn()). A later copy of
  // that area copies only what was drawn.
  struct CopyRecord {
    const Bitmap* target = nullptr;  // compared, never followed
    std::uint64_t target_id = 0, target_writes = 0;
    int dx = 0, dy = 0;
    IntRect area;  // in the target's coordinates
    // This bitmap's write count when the whole area last held its pixels.
    bool clean = false;
    std::uint64_t clean_writes = 0;
  };
  CopyRecord& Copied() { return m_copied; }
  // What the last plain copy onto this bitmap from another left here: the
  // area holds the source's pixels moved by (dx, dy) as they were at the
  // source's write count, and writes is this bitmap's count just after. A
  // copy that repeats it restores exactly those pixels.
  struct FillRecord {
    const Bitmap* source = nullptr;  // compared, never followed
    std::uint64_t source_id = 0, source_writes = 0;
    int dx = 0, dy = 0;
    IntRect area;
    std::uint64_t writes = 0;
  };
  FillRecord& Filled() { return m_filled; }
  const RectList& Drawn() const { return m_drawn; }
  RectList& Drawn() { return m_drawn; }
  // A drawing call wrote rectangle r.
  void Wrote(const IntRect& r) {
    ++m_writes;
    if (m_copied.target) m_drawn.Add(r);
  }
  // Unique for the life of the process; changes with every write.
  std::uint64_t Id() const { return m_id; }
  std::uint64_t Writes() const { return m_writes; }

 private:
  int m_width, m_height;
  PixelFormat m_format;
  int m_stride;
  std::vector<std::uint8_t> m_pixels;
  std::shared_ptr<void> m_holder;
  std::uint8_t* m_bits = nullptr;
  std::array<RGBQuad, 256> m_palette{};
  int m_palette_size = 0;
  mutable std::unique_ptr<Bitmap> m_expanded;
  std::uint64_t m_id;
  std::uint64_t m_writes = 0;
  CopyRecord m_copied;
  FillRecord m_filled;
  RectList m_drawn;
  bool m_tracks_changes = false;
  RectList m_changes;
};

// Pixels that belong to a device rather than to memory: the desktop. The DC
// stages a rectangle through these calls; memory bitmaps bypass them.
class DeviceSurface {
 public:
  virtual ~DeviceSurface() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Reads rectangle r (inside the surface) into dst, 0x00RRGGBB words.
  virtual void Read(const IntRect& r, std::uint32_t* dst, int dst_stride_pixels) = 0;
  // Writes rectangle r from src.
  virtual void Write(const IntRect& r, const std::uint32_t* src, int src_stride_pixels) = 0;
};

// A device context: a drawing target (a selected bitmap or a device
// surface) with the text and background colours used to expand monochrome
// sources. A clip rectangle limits what is written.
class DC {
 public:
  DC() = default;
  explicit DC(Bitmap* bitmap) : m_bitmap(bitmap) {}
  explicit DC(DeviceSurface* device) : m_device(device) {}

  void Select(Bitmap* bitmap) { m_bitmap = bitmap; m_device = nullptr; }
  Bitmap* Selected() const { return m_bitmap; }
  DeviceSurface* Device() const { return m_device; }
  int Width() const;
  int Height() const;

  COLORREF TextColor() const { return m_text; }
  COLORREF BkColor() const { return m_bk; }
  void SetTextColor(COLORREF c) { m_text = c; }
  void SetBkColor(COLORREF c) { m_bk = c; }

  // Called with each rectangle a transfer wrote (clipped), so that a window
  // surface can present exactly what changed.
  void SetOnWrite(std::function<void(const IntRect&)> hook) { m_on_write = std::move(hook); }
  void NotifyWrite(const IntRect& r) const { if (m_on_write && !r.Empty()) m_on_write(r); }

 private:
  Bitmap* m_bitmap = nullptr;
  DeviceSurface* m_device = nullptr;
  COLORREF m_text = RGB(0, 0, 0);
  COLORREF m_bk = RGB(255, 255, 255);
  std::function<void(const IntRect&)> m_on_write;
};

// Block transfer with a raster operation. Returns false when nothing could
// be done (no target). Never touches memory outside either surface.
bool StretchBlt(DC& dst, int x, int y, int w, int h, DC* src, int sx, int sy, int sw, int sh,
                DWORD rop);

}  // namespace win
