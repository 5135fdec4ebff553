/*
 * Provides a desktop that can be read and drawn on, falling back to an overlay window when the X11
 * root is not available. OverlayDesktop keeps two images in device pixels: Read serves from
 * m_pixels, while Write puts each pixel in both and asks OverlayView to repaint from m_drawn. The
 * view works in logical units, so m_dpr converts between the two.
 */
#include "platform/backend/qt/overlay_desktop.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstring>

#include "platform/backend/qt/qt_backend.h"
#include "platform/backend/qt/x11_desktop.h"

namespace backend::qt {

std::unique_ptr<DesktopSurface> MakeDesktopSurface() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto root = X11Desktop::Open(QtBackend::PrimaryDeviceRect())) return root;
  }
  return std::make_unique<OverlayDesktop>();
}

OverlayDesktop::OverlayDesktop() {
  QScreen* s = QtBackend::PrimaryScreen();
  QRect device = QtBackend::PrimaryDeviceRect();
  m_dpr = s ? s->devicePixelRatio() : 1.0;
  QImage shot;
  // The screenshot is taken before the overlay window exists, so it cannot contain it. If the grab
  // gives no image, the desktop starts out black.
  if (s) shot = s->grabWindow(0).toImage();
  m_pixels = QImage(device.size(), QImage::Format_RGB32);
  m_pixels.fill(Qt::black);
  if (!shot.isNull()) {
    QPainter p(&m_pixels);
    p.drawImage(QRect(QPoint(0, 0), device.size()), shot);
  }
  m_drawn = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
  m_drawn.fill(Qt::transparent);
  m_drawn.setDevicePixelRatio(m_dpr);
  m_view = std::make_unique<OverlayView>(*this);
  if (s) m_view->setGeometry(s->geometry());
}

OverlayDesktop::~OverlayDesktop() = default;

// Parts of r outside the desktop leave dst untouched. Offsets count from r, not from the clipped
// area: with r.left at -5, desktop column 0 goes to dst column 5.
void OverlayDesktop::Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride) {
  win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  for (int y = in.top; y < in.bottom; ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(m_pixels.constScanLine(y)) + in.left;
    std::uint32_t* to = dst + std::size_t(y - r.top) * dst_stride + (in.left - r.left);
    for (int x = 0; x < in.Width(); ++x) to[x] = from[x] & 0x00FFFFFFu;
  }
}

void OverlayDesktop::Write(const win::IntRect& r, const std::uint32_t* src, int src_stride) {
  win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  if (in.Empty()) return;
  for (int y = in.top; y < in.bottom; ++y) {
    const std::uint32_t* from = src + std::size_t(y - r.top) * src_stride + (in.left - r.left);
    auto* pix = reinterpret_cast<std::uint32_t*>(m_pixels.scanLine(y)) + in.left;
    auto* drawn = reinterpret_cast<std::uint32_t*>(m_drawn.scanLine(y)) + in.left;
    for (int x = 0; x < in.Width(); ++x) {
      // Full alpha marks a pixel as drawn in m_drawn, where untouched pixels stay transparent. The
      // copy in m_pixels lets later reads see the drawing.
      pix[x] = 0xFF000000u | from[x];
      drawn[x] = 0xFF000000u | from[x];
    }
  }
  if (!m_view->isVisible()) m_view->show();
  // Rounding outwards covers partly touched logical pixels: at a ratio of 1.5, device columns 10
  // to 20 become 6 to 14.
  int l = int(std::floor(in.left / m_dpr)), t = int(std::floor(in.top / m_dpr));
  int rr = int(std::ceil(in.right / m_dpr)), b = int(std::ceil(in.bottom / m_dpr));
  m_view->update(QRect(l, t, rr - l, b - t));
}

// The window stays hidden until the next Write that touches the desktop shows it again.
void OverlayDesktop::Repaint() {
  m_drawn.fill(Qt::transparent);
  m_view->hide();
}

OverlayView::OverlayView(OverlayDesktop& owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint | Qt::Tool),
      m_owner(owner) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_NoSystemBackground);
}

void OverlayView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Source mode replaces what is in the window, so transparent pixels clear it instead of leaving
  // old content visible.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage& img = m_owner.Drawn();
  qreal dpr = img.devicePixelRatio();
  for (const QRect& r : e->region()) {
    // The source rectangle is in image pixels: at a ratio of 2, a logical 20 by 20 area at 10,10
    // is read from 20,20 as 40 by 40.
    QRectF src(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
    p.drawImage(QRectF(r), img, src);
  }
}

}  // namespace backend::qt
