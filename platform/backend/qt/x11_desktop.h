#pragma once
// The desktop through the X server: the root window with its children
// included (IncludeInferiors), clipped to the primary screen.
#include <xcb/xcb.h>

#include <QRect>
#include <memory>
#include <vector>

#include "platform/backend/qt/desktop.h"

namespace backend::qt {

class X11Desktop : public DesktopSurface {
 public:
  // Null when the display is not X11, cannot be reached, has a compositing
  // manager (drawing on the root would not show) or an unusual visual.
  static std::unique_ptr<X11Desktop> Open(const QRect& screen_device_rect);
  ~X11Desktop() override;

  int Width() const override { return m_rect.width(); }
  int Height() const override { return m_rect.height(); }
  void Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride_pixels) override;
  void Write(const win::IntRect& r, const std::uint32_t* src, int src_stride_pixels) override;
  void Repaint() override;

 private:
  X11Desktop(xcb_connection_t* c, xcb_screen_t* screen, const QRect& rect);
  int RowsPerRequest(int width) const;

  xcb_connection_t* m_conn;
  xcb_window_t m_root;
  std::uint8_t m_depth;
  std::uint16_t m_root_width, m_root_height;
  xcb_gcontext_t m_gc = 0;
  QRect m_rect;  // the primary screen on the root, device pixels
  std::vector<std::uint32_t> m_rows;
  bool m_written = false;
};

// True when a compositing manager owns the screen's selection.
bool CompositingManagerRunning(xcb_connection_t* c, int screen_number);

}  // namespace backend::qt
