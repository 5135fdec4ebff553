#include "platform/vcl/graphics.h"

#include "platform/win/bmp.h"

namespace vcl {

namespace {
// The standard colour scheme, by system colour index; the programs draw
// the same whatever the desktop's theme.
constexpr win::COLORREF kSystemColours[] = {
    win::RGB(192, 192, 192),  // 0 scroll bar
    win::RGB(192, 192, 192),  // 1 background
    win::RGB(0, 0, 128),      // 2 active caption
    win::RGB(255, 255, 255),  // 3 inactive caption
    win::RGB(255, 255, 255),  // 4 menu
    win::RGB(255, 255, 255),  // 5 window
    win::RGB(0, 0, 0),        // 6 window frame
    win::RGB(0, 0, 0),        // 7 menu text
    win::RGB(0, 0, 0),        // 8 window text
    win::RGB(255, 255, 255),  // 9 caption text
    win::RGB(192, 192, 192),  // 10 active border
    win::RGB(192, 192, 192),  // 11 inactive border
    win::RGB(255, 255, 255),  // 12 application workspace
    win::RGB(0, 0, 128),      // 13 highlight
    win::RGB(255, 255, 255),  // 14 highlight text
    win::RGB(192, 192, 192),  // 15 button face
    win::RGB(128, 128, 128),  // 16 button shadow
    win::RGB(128, 128, 128),  // 17 grey text
    win::RGB(0, 0, 0),        // 18 button text
    win::RGB(0, 0, 0),        // 19 inactive caption text
    win::RGB(255, 255, 255),  // 20 button highlight
};
}  // namespace

win::COLORREF ColorToRGB(TColor c) {
  if (c >= 0) return win::COLORREF(c) & 0xFFFFFF;
  const unsigned index = unsigned(c) & 0xFF;
  if (index < std::size(kSystemColours)) return kSystemColours[index];
  return win::RGB(0, 0, 0);
}

// --- TCanvas ---

void TCanvas::CopyRect(const win::TRect& dest, TCanvas& from, const win::TRect& src) {
  win::DC* dc = Handle();
  win::DC* source = from.Handle();
  if (!dc) return;
  dc->SetTextColor(ColorToRGB(Font.Color));
  dc->SetBkColor(ColorToRGB(Brush.Color));
  // The result is not checked, as the callers do not check it either.
  win::StretchBlt(*dc, dest.Left, dest.Top, dest.Right - dest.Left, dest.Bottom - dest.Top, source,
                  src.Left, src.Top, src.Right - src.Left, src.Bottom - src.Top, CopyMode);
}

// --- TBitmap ---

TBitmap::TBitmap(int width, int height, win::PixelFormat format)
    : m_bitmap(std::make_unique<win::Bitmap>(width, height, format)) {}

TCanvas& TBitmap::Canvas() {
  if (!m_canvas) {
    m_dc = std::make_unique<win::DC>(m_bitmap.get());
    m_canvas = std::make_unique<TCanvas>(m_dc.get());
  }
  return *m_canvas;
}

// Pictures loaded from files are kept in the form they are drawn in, so
// that one picture costs one copy of its pixels.
void TBitmap::LoadFromFile(const std::string& path) { Assign(win::ReadBmpFile(path, win::BmpPalette::kExpand)); }

void TBitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
  Assign(win::ReadBmp(data, size));
}

void TBitmap::Assign(std::unique_ptr<win::Bitmap> bitmap) {
  // A picture drawn on every tick is expanded once, here, not in a tick.
  if (bitmap) bitmap->Expanded();
  m_bitmap = std::move(bitmap);
  // The canvas stays the same object: whoever holds it draws the new one.
  if (m_dc) m_dc->Select(m_bitmap.get());
}

// --- TPicture ---

void TPicture::LoadFromFile(const std::string& path) {
  // Read first, so that a failure leaves the previous picture in place.
  std::unique_ptr<win::Bitmap> loaded = win::ReadBmpFile(path, win::BmpPalette::kExpand);
  m_bitmap.Assign(std::move(loaded));
  if (OnChange) OnChange();
}

}  // namespace vcl
