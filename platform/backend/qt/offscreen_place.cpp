/*
 * Finds a spot for a window that overlaps no screen; where there is none, or the window turns up
 * on a screen after all, it shrinks the window to one invisible pixel. Place picks the spot, Check
 * looks at where the window really is, and ScreensChanged does both again for a new layout. The
 * tiny state lasts until Leave, and while it lasts Place moves nothing. The watcher at the end
 * only reports layout changes through its callback.
 */
#include "platform/backend/qt/offscreen_place.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtMath>
#include <cstdlib>

#include "platform/backend/qt/x11_app.h"

namespace backend::qt {

namespace {
// X keeps window coordinates in 16 bits.
constexpr int kCoordinateMax = 32767;

QRect Union(const std::vector<QRect>& rects) {
  QRect u;
  for (const QRect& r : rects) u |= r;
  return u;
}
}  // namespace

std::vector<QRect> ScreenRects() {
  std::vector<QRect> out;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) out.push_back(primary->geometry());
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) out.push_back(s->geometry());
  return out;
}

bool OnSomeScreen(const QRect& r) {
  for (const QRect& s : ScreenRects())
    if (s.intersects(r)) return true;
  return false;
}

namespace {
// The screens and, on X11, the whole root window as it is now: what lies
// on the root but on no monitor is still drawn, and shows once a monitor
// comes there.
std::vector<QRect> Occupied() {
  std::vector<QRect> out = ScreenRects();
  xcb_connection_t* c = AppConnection();
  QScreen* primary = QGuiApplication::primaryScreen();
  xcb_screen_iterator_t it = c ? xcb_setup_roots_iterator(xcb_get_setup(c)) : xcb_screen_iterator_t{};
  if (!c || !it.rem || !primary) return out;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, it.data->root), nullptr);
  if (g) {
    // The root is measured in device pixels, the screens in logical ones. Rounding up covers a
    // part pixel: 2881 at a ratio of 2 gives 1441.
    const qreal dpr = primary->devicePixelRatio();
    out.push_back(QRect(0, 0, qCeil(g->width / dpr), qCeil(g->height / dpr)));
  }
  std::free(g);
  return out;
}

bool Overlaps(const std::vector<QRect>& rects, const QRect& r) {
  for (const QRect& s : rects)
    if (s.intersects(r)) return true;
  return false;
}
}  // namespace

void OffscreenPlace::Place(const QPoint& requested, const QSize& size) {
  m_active = true;
  m_requested = requested;
  m_size = size;
  LeaveTaskLists();
  if (m_tiny) return;
  const std::vector<QRect> taken = Occupied();
  QRect want(requested, size);
  if (Overlaps(taken, want) && !taken.empty()) {
    // As far beyond all of them as asked beyond the primary screen.
    const QRect all = Union(taken);
    // With the primary screen ending at 1919, a second at 3839 and a request for x = 2000, the
    // view goes to 2000 + 3839 - 1919 = 3920, again 81 past the edge. A request for x = 100 gives
    // 2020, still on the second screen, so it falls back to 3840.
    want.moveLeft(requested.x() + all.right() - taken.front().right());
    if (Overlaps(taken, want)) want.moveLeft(all.right() + 1);
  }
  if (want.right() > kCoordinateMax || Overlaps(taken, want)) {
    MakeTiny();
    return;
  }
  m_view.setGeometry(want);
}

// Undoes the opacity and both shapes but not the geometry, so a window that was tiny is still one
// pixel in size afterwards.
void OffscreenPlace::Leave() {
  m_active = false;
  if (!m_tiny) return;
  m_tiny = false;
  m_view.setWindowOpacity(1.0);
  m_view.clearMask();
  if (xcb_connection_t* c = AppConnection()) {
    const xcb_window_t w = xcb_window_t(m_view.winId());
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE);
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0, XCB_NONE);
    xcb_flush(c);
  }
}

void OffscreenPlace::Check() {
  if (!m_active || m_tiny) return;
  // Only the monitors are tested here, not the whole root as in Place, and the frame counts as
  // part of the window.
  if (OnSomeScreen(m_view.frameGeometry())) MakeTiny();
}

void OffscreenPlace::ScreensChanged() {
  if (!m_active || m_tiny) return;
  // Starts from the stored request, not the present position, so shifts do not add up over several
  // changes.
  Place(m_requested, m_size);
  Check();
}

void OffscreenPlace::MakeTiny() {
  // The window manager keeps windows on screen: one pixel that shows
  // nothing, also without a compositing manager, and takes no pointer.
  m_tiny = true;
  m_view.setWindowOpacity(0.0);
  QScreen* primary = QGuiApplication::primaryScreen();
  m_view.setGeometry(QRect(primary ? primary->geometry().topLeft() : QPoint(), QSize(1, 1)));
  xcb_connection_t* c = AppConnection();
  if (!c) {
    m_view.setMask(QRegion(0, 0, 1, 1));
    return;
  }
  const xcb_window_t w = xcb_window_t(m_view.winId());
  // A list of no rectangles makes an empty region, not an unshaped window: no pixel is drawn and
  // the pointer reaches what lies below. Shapes do not affect the keyboard focus.
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr);
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr);
  xcb_flush(c);
}

void OffscreenPlace::LeaveTaskLists() {
  xcb_connection_t* c = AppConnection();
  if (!c) return;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem) return;
  // A mapped window's states change through the window manager.
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = xcb_window_t(m_view.winId());
  m.type = InternAtom(c, "_NET_WM_STATE");
  // Adding, not toggling, so that repeated calls from Place leave the states set.
  m.data.data32[0] = 1;  // add
  m.data.data32[1] = InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  m.data.data32[2] = InternAtom(c, "_NET_WM_STATE_SKIP_PAGER");
  m.data.data32[3] = 1;  // from an application
  xcb_send_event(c, 0, it.data->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
}

ScreenWatch::ScreenWatch(std::function<void()> changed) : m_changed(std::move(changed)) {
  auto* app = qGuiApp;
  if (!app) return;
  for (QScreen* s : QGuiApplication::screens()) Follow(s);
  // A new screen is followed before the callback runs, so its later geometry changes are reported
  // too.
  QObject::connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
    Follow(s);
    m_changed();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { m_changed(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { m_changed(); });
}

void ScreenWatch::Follow(QScreen* s) {
  QObject::connect(s, &QScreen::geometryChanged, this, [this](const QRect&) { m_changed(); });
}

}  // namespace backend::qt
