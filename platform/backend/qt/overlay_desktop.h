#pragma once
// The desktop where the root window cannot be drawn on (a compositing
// manager, or not X11): a transparent, input-transparent window on top of
// the primary screen that shows exactly what was drawn; reads come from a
// screenshot taken at the start, with the drawing on it.
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/backend/qt/desktop.h"

namespace backend::qt {

class OverlayView;

class OverlayDesktop : public DesktopSurface {
 public:
  OverlayDesktop();
  ~OverlayDesktop() override;

  int Width() const override { return m_pixels.width(); }
  int Height() const override { return m_pixels.height(); }
  void Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride_pixels) override;
  void Write(const win::IntRect& r, const std::uint32_t* src, int src_stride_pixels) override;
  void Repaint() override;

  const QImage& Drawn() const { return m_drawn; }

 private:
  QImage m_pixels;  // the desktop as the programs see it, RGB32
  QImage m_drawn;   // what was drawn, ARGB32 premultiplied, clear elsewhere
  std::unique_ptr<OverlayView> m_view;
  qreal m_dpr = 1;
};

class OverlayView : public QWidget {
  Q_OBJECT

 public:
  explicit OverlayView(OverlayDesktop& owner);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  OverlayDesktop& m_owner;
};

}  // namespace backend::qt
