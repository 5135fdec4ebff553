/*
 * Picks the surface the desktop sprites are drawn on, and implements the fallback that draws in
 * the main form's bitmap. MakeDesktopSurface tries X11 first and settles for WindowDesktop when
 * that gives nothing. Every size, read and write looks the bitmap up again through Surface(), so
 * no pointer to it outlives a call. Writes land in the bitmap and are recorded as changes rather
 * than shown at once.
 */
#include "platform/backend/qt/window_desktop.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend/qt/qt_backend.h"
#include "platform/backend/qt/x11_desktop.h"
#include "platform/vcl/forms.h"

namespace backend::qt {

std::unique_ptr<DesktopSurface> MakeDesktopSurface(QtBackend& backend) {
  // This reason stands when the platform is not xcb; otherwise Open replaces it on failure.
  std::string why = "the display is not X11";
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto x = X11Desktop::Open(QtBackend::PrimaryDeviceRect(), why)) return x;
  }
  std::fprintf(stderr, "cannot draw on the desktop (%s): drawing in the saver window instead\n", why.c_str());
  return std::make_unique<WindowDesktop>(backend);
}

WindowDesktop::WindowDesktop(QtBackend& backend) : m_backend(backend) {}

win::Bitmap* WindowDesktop::Surface() const {
  QtPeer* main = m_backend.MainPeer();
  win::Bitmap* s = main ? main->Form().Surface() : nullptr;
  // Read and Write treat a scanline as 32-bit pixels, so a bitmap of another format counts as no
  // surface.
  return s && s->Format() == win::PixelFormat::Xrgb32 ? s : nullptr;
}

int WindowDesktop::Width() const {
  win::Bitmap* s = Surface();
  return s ? s->Width() : QtBackend::PrimaryDeviceRect().width();
}

int WindowDesktop::Height() const {
  win::Bitmap* s = Surface();
  return s ? s->Height() : QtBackend::PrimaryDeviceRect().height();
}

void WindowDesktop::Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride) {
  win::Bitmap* s = Surface();
  // Without a surface the bounds are 0 by 0, so the loop never reaches the null pointer. Pixels of
  // dst outside the bounds stay untouched.
  const win::IntRect in = win::Intersect(r, win::IntRect{0, 0, s ? s->Width() : 0, s ? s->Height() : 0});
  for (int y = in.top; y < in.bottom; ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(s->Scanline(y)) + in.left;
    // Rows and columns count from r, not from the clipped part: with r.left at -3 and in.left at
    // 0, the row starts 3 pixels into dst.
    std::uint32_t* to = dst + std::size_t(y - r.top) * std::size_t(dst_stride) + (in.left - r.left);
    for (int x = 0; x < in.Width(); ++x) to[x] = from[x] & 0x00FFFFFFu;
  }
}

void WindowDesktop::Write(const win::IntRect& r, const std::uint32_t* src, int src_stride) {
  win::Bitmap* s = Surface();
  const win::IntRect in = win::Intersect(r, win::IntRect{0, 0, s ? s->Width() : 0, s ? s->Height() : 0});
  if (in.Empty()) return;
  for (int y = in.top; y < in.bottom; ++y) {
    const std::uint32_t* from = src + std::size_t(y - r.top) * std::size_t(src_stride) + (in.left - r.left);
    std::memcpy(reinterpret_cast<std::uint32_t*>(s->Scanline(y)) + in.left, from, std::size_t(in.Width()) * 4);
  }
  // Presented with the window's other changes once the handler is done.
  s->Wrote(in);
  if (s->TracksChanges()) s->Changes().Add(in);
}

}  // namespace backend::qt
