#pragma once
// The desktop through the X server, read live at every tick from the
// screen as it is shown (the root window with its children included).
// Drawing goes onto the root itself while no compositing manager runs, and
// onto a shaped overlay window while one does: a compositing manager shows
// the windows from their own pixmaps, over anything drawn on the root. The
// choice is made again at each frame, so a compositing manager may start
// or stop while the saver runs.
#include <xcb/xcb.h>

#include <QRect>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/qt/desktop.h"
#include "platform/backend/qt/x11_overlay.h"
#include "platform/backend/qt/x11_transfer.h"

class QObject;

namespace backend::qt {

class X11Desktop : public DesktopSurface {
 public:
  // Null with the reason when the display cannot be reached or its root
  // window cannot be read (a visual other than TrueColor).
  static std::unique_ptr<X11Desktop> Open(const QRect& screen_device_rect, std::string& why_not);
  ~X11Desktop() override;

  int Width() const override { return m_rect.width(); }
  int Height() const override { return m_rect.height(); }
  void Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride_pixels) override;
  void Write(const win::IntRect& r, const std::uint32_t* src, int src_stride_pixels) override;
  void Repaint() override;
  void EndFrame() override;

  // For tests: where drawing goes now, and whether MIT-SHM carries it.
  bool OnOverlay() const { return m_on_overlay; }
  bool Shared() const { return m_transfer.Shared(); }
  xcb_window_t OverlayId() const { return m_overlay ? m_overlay->Id() : 0; }

 private:
  X11Desktop(xcb_connection_t* c, int screen_number, const xcb_screen_t* s, const QRect& rect, PixelLayout layout);
  void BeginFrame();
  void SendProbe();
  // Takes the probe's answer (waiting for it when asked) and draws where it
  // says.
  void TakeProbe(bool wait);
  void UseOverlay(bool on);
  void TakeEvents();
  // Keeps the desktop's own pixels of a read (r in the desktop's
  // coordinates).
  void Keep(const win::IntRect& r, const std::uint32_t* read, int read_stride);
  // The desktop's own pixels go back into the windows on the root where the
  // last frames read: a compositing manager that came or went left there
  // what was drawn.
  void PutOwnInWindows();

  // Closes the connection after every member that uses it is gone.
  struct Closer {
    xcb_connection_t* c;
    ~Closer();
  } m_closer;
  xcb_connection_t* m_conn;
  const xcb_screen_t* m_screen;
  xcb_window_t m_root;
  int m_root_width, m_root_height;
  xcb_gcontext_t m_gc = 0;
  QRect m_rect;  // the primary screen on the root, device pixels
  ImageTransfer m_transfer;
  bool m_composite = false;  // the server can redirect windows
  xcb_window_t m_probe = 0;  // redirected when a compositing manager runs
  std::optional<xcb_get_geometry_cookie_t> m_probe_reply;
  xcb_void_cookie_t m_probe_name{};
  xcb_pixmap_t m_probe_pixmap = 0;
  std::unique_ptr<OverlayWindow> m_overlay;
  bool m_on_overlay = false;
  bool m_in_frame = false;
  bool m_written = false;  // the root was drawn on since the last repaint
  // What this frame and the two before it read, as much as there is room
  // for: a frame draws where it read, so the screen may show drawing only
  // there. Where the frame before drew, its pixels stand for the read.
  struct Kept {
    win::IntRect r;
    std::size_t at;  // its rows in pixels, r.Width() apart
  };
  struct Reads {
    std::vector<Kept> rects;
    std::vector<std::uint32_t> pixels;
    const std::uint32_t* At(const Kept& k, int x, int y) const {
      return pixels.data() + k.at + std::size_t(y - k.r.top) * std::size_t(k.r.Width()) + std::size_t(x - k.r.left);
    }
    void Clear() {
      rects.clear();
      pixels.clear();
    }
  };
  std::array<Reads, 3> m_own;
  std::vector<xcb_get_window_attributes_cookie_t> m_attr_cookies;
  std::vector<xcb_get_geometry_cookie_t> m_geometry_cookies;
  std::unique_ptr<QObject> m_hook;
};

}  // namespace backend::qt
