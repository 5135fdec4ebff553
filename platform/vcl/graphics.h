#pragma once
// Fonts, brushes, canvases, bitmaps and pictures over the raster core.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/rect.h"

namespace vcl {

using TColor = std::int32_t;
// System colours: negative values, resolved to fixed RGB values (the
// standard colour scheme, whatever the desktop theme).
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWindowText = -0x7FFFFFF8;  // COLOR_WINDOWTEXT | 0x80000000
inline constexpr TColor clBtnFace = -0x7FFFFFF1;     // COLOR_BTNFACE | 0x80000000
inline constexpr TColor clWindow = -0x7FFFFFFB;      // COLOR_WINDOW | 0x80000000
win::COLORREF ColorToRGB(TColor c);

enum class TFontStyle : unsigned { None = 0, Bold = 1, Italic = 2, Underline = 4 };

struct TFont {
  std::string Name = "System";
  int Height = 13;  // character height in pixels
  bool Bold = false;
  TColor Color = clWindowText;
};

struct TBrush {
  TColor Color = clWhite;
};

// A canvas draws on a device context through block copies with its copy
// mode. Before each copy it makes its font and brush colours the DC's text
// and background colours, which expand monochrome sources.
class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(win::DC* dc) : m_dc(dc) {}
  virtual ~TCanvas() = default;

  win::DC* Handle() { RequireHandle(); return m_dc; }
  void SetHandle(win::DC* dc) { m_dc = dc; }
  win::DWORD CopyMode = win::SRCCOPY;
  TFont Font;
  TBrush Brush;

  // Copies source rectangle src of canvas from into dest of this canvas.
  void CopyRect(const win::TRect& dest, TCanvas& from, const win::TRect& src);

 protected:
  // Images create their bitmap here, at the first use of their canvas.
  virtual void RequireHandle() {}

 private:
  win::DC* m_dc = nullptr;
};

// A bitmap graphic: a raster-core bitmap with its own canvas.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, win::PixelFormat format = win::PixelFormat::Xrgb32);
  int Width() const { return m_bitmap ? m_bitmap->Width() : 0; }
  int Height() const { return m_bitmap ? m_bitmap->Height() : 0; }
  bool Empty() const { return !m_bitmap; }
  win::Bitmap* Handle() { return m_bitmap.get(); }
  TCanvas& Canvas();
  // Reads a bitmap file; "Cannot open file %s" or "Bitmap image is not valid".
  void LoadFromFile(const std::string& path);
  // Reads bitmap file bytes (an embedded picture).
  void LoadFromMemory(const std::uint8_t* data, std::size_t size);
  void Assign(std::unique_ptr<win::Bitmap> bitmap);

 private:
  std::unique_ptr<win::Bitmap> m_bitmap;
  std::unique_ptr<win::DC> m_dc;
  std::unique_ptr<TCanvas> m_canvas;
};

class TPicture {
 public:
  // On failure raises and leaves the previous picture in place.
  void LoadFromFile(const std::string& path);
  TBitmap& Bitmap() { return m_bitmap; }
  bool Empty() const { return m_bitmap.Empty(); }
  int Width() const { return m_bitmap.Width(); }
  int Height() const { return m_bitmap.Height(); }
  // Called after a picture is loaded (an image follows its size).
  std::function<void()> OnChange;

 private:
  TBitmap m_bitmap;
};

}  // namespace vcl
