/*
 * Puts a form's surface on the primary screen and passes keys, mouse and close requests from its
 * widgets to the form's WindowEvents. Pixels take one of two ways: Present notes damage for the
 * shared memory presenter, or asks Qt for a repaint that Paint answers from a QImage over the same
 * memory. Show and Move choose between full screen with black covers on the other screens, and a
 * place out of sight. Input is kept by InputHold in the first state and by a keyboard grab in the
 * second, and both are let go while a box is open. Form coordinates are device pixels and Qt's are
 * logical, so m_dpr stands between them.
 */
#include "platform/backend/qt/saver_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "platform/backend/qt/input_hold.h"
#include "platform/backend/qt/desktop.h"
#include "platform/backend/qt/input_map.h"
#include "platform/vcl/forms.h"

namespace backend::qt {

// --- SaverView ---

SaverView::SaverView(SaverWindow& owner, bool primary)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner),
      m_primary(primary) {
  // Qt need not erase first: when Paint uses a painter, it fills each rectangle it is given, with
  // image or black.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::BlankCursor);
  setWindowTitle(QString::fromStdString(owner.Form().Caption()));
}

void SaverView::paintEvent(QPaintEvent* e) { m_owner.Paint(*this, e); }
// Covers keep their engine in either mode, because Paint fills them black through a QPainter.
QPaintEngine* SaverView::paintEngine() const {
  return m_primary && m_owner.PutsDirectly() ? nullptr : QWidget::paintEngine();
}
void SaverView::keyPressEvent(QKeyEvent* e) { m_owner.KeyDown(e); }
void SaverView::keyReleaseEvent(QKeyEvent* e) { m_owner.KeyUp(e); }
void SaverView::mousePressEvent(QMouseEvent* e) { m_owner.MouseDown(e); }
// Qt sends a double click in place of the second press, so two quick clicks still reach the form
// as down, up, down, up.
void SaverView::mouseDoubleClickEvent(QMouseEvent* e) { m_owner.MouseDown(e); }
void SaverView::mouseReleaseEvent(QMouseEvent* e) { m_owner.MouseUp(e); }
void SaverView::mouseMoveEvent(QMouseEvent* e) { m_owner.MouseMove(e); }

void SaverView::closeEvent(QCloseEvent* e) {
  // The model decides; the window stays until the program ends.
  e->ignore();
  m_owner.CloseCommand();
}

void SaverView::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (m_primary) m_owner.ViewMoved();
}

// --- SaverWindow ---

SaverWindow::SaverWindow(QtBackend& backend, vcl::TForm& form, WindowEvents& events)
    : m_backend(backend), m_form(form), m_events(events) {
  m_view = std::make_unique<SaverView>(*this, true);
  m_hold = std::make_unique<InputHold>(*m_view);
  m_place = std::make_unique<OffscreenPlace>(*m_view);
  m_screens = std::make_unique<ScreenWatch>([this] { ScreensChanged(); });
  m_backend.Register(this);
}

// The order matters: the hold and the place were built on the view and go before it, and the
// screen watch goes before the covers its callback would rebuild.
SaverWindow::~SaverWindow() {
  m_backend.Unregister(this);
  m_hold.reset();
  if (m_grabbed) m_view->releaseKeyboard();
  m_screens.reset();
  m_covers.clear();
  m_place.reset();
  m_view.reset();
}

void SaverWindow::Show() {
  QScreen* s = QtBackend::PrimaryScreen();
  m_dpr = s ? s->devicePixelRatio() : 1.0;
  m_screen = s ? s->geometry() : QRect(0, 0, 640, 480);
  m_device = QtBackend::PrimaryDeviceRect();
  // Set before Move below, which merely stores the position while the window is not shown.
  m_shown = true;
  // The pointer's place now is no move: only a change is one.
  m_last_pointer = s ? QPointF(QCursor::pos(s)) : QPointF();
  // A position given before showing takes effect here. If it still touches the screen, Move
  // changes nothing and the full screen path below runs.
  if (m_left != 0 || m_top != 0) {
    Move(m_left, m_top);
    if (m_offscreen) return;
  }
  GoFullScreen();
  ShowCovers();
}

void SaverWindow::GoFullScreen() {
  m_offscreen = false;
  m_place->Leave();
  // This grab belongs to the out of sight state; on screen the hold takes over.
  if (m_grabbed) {
    m_view->releaseKeyboard();
    m_grabbed = false;
  }
  m_view->setWindowOpacity(1.0);
  m_view->setGeometry(m_screen);
  if (m_form.WindowState == vcl::TWindowState::wsMaximized) m_view->showFullScreen();
  else m_view->show();
  m_view->raise();
  m_view->activateWindow();
  m_view->setFocus(Qt::ActiveWindowFocusReason);
  // With a box open the hold would take its keys; BoxClosed starts it later.
  if (!m_backend.BoxOpen()) m_hold->Hold(true);
}

void SaverWindow::ShowCovers() {
  QScreen* primary = QtBackend::PrimaryScreen();
  // Covers are made once and then merely shown again, so a change of monitors has to empty the
  // list first.
  if (m_covers.empty()) {
    for (QScreen* s : QGuiApplication::screens()) {
      if (s == primary) continue;
      auto cover = std::make_unique<SaverView>(*this, false);
      cover->setGeometry(s->geometry());
      m_covers.push_back(std::move(cover));
    }
  }
  for (auto& c : m_covers) {
    c->showFullScreen();
    c->raise();
  }
}

void SaverWindow::Hide() {
  m_hold->Release();
  if (m_grabbed) {
    m_view->releaseKeyboard();
    m_grabbed = false;
  }
  m_view->hide();
  for (auto& c : m_covers) c->hide();
}

// The device rectangle is unknown until Show, so the form's stored size answers before that.
int SaverWindow::ClientWidth() const {
  if (!m_shown) return m_form.StoredClientWidth();
  return m_device.width();
}

int SaverWindow::ClientHeight() const {
  if (!m_shown) return m_form.StoredClientHeight();
  return m_device.height();
}

void SaverWindow::Present(const win::IntRect& r) {
  if (!m_shown || m_offscreen || r.Empty()) return;
  if (Direct()) {
    // Only noted here; the put goes out with the next Flush.
    m_shm->Damage(r);
    return;
  }
  // Device pixels to the widget's logical ones, rounded outwards.
  int l = int(std::floor(r.left / m_dpr)), t = int(std::floor(r.top / m_dpr));
  // At a ratio of 1.5, device columns 10 to 20 become logical 6 to 14, which cover device 9 to 21:
  // no edge pixel is missed.
  int rr = int(std::ceil(r.right / m_dpr)), b = int(std::ceil(r.bottom / m_dpr));
  m_view->update(QRect(l, t, rr - l, b - t));
}

// False without a surface or with another pixel format, and Paint then fills black. The QImage
// does not own the pixels, so each paint checks address, size and stride again before using it.
bool SaverWindow::SyncImage() {
  win::Bitmap* s = m_form.Surface();
  if (!s || s->Format() != win::PixelFormat::Xrgb32) return false;
  // A view over the surface's memory: no copy, no conversion per frame.
  if (m_image.isNull() || m_image_bits != s->Bits() || m_image.width() != s->Width() ||
      m_image.height() != s->Height() || m_image.bytesPerLine() != s->Stride()) {
    m_image = QImage(s->Bits(), s->Width(), s->Height(), s->Stride(), QImage::Format_RGB32);
    m_image_bits = s->Bits();
  }
  return true;
}

void SaverWindow::Paint(SaverView& view, QPaintEvent* e) {
  // Direct may give up shared memory during this very call; the painter code below then draws the
  // area.
  if (view.Primary() && Direct()) {
    // An expose: put the area again from the surface.
    for (const QRect& r : e->region()) {
      // QRect's right and bottom are inclusive, hence the + 1: x 10 with width 5 at ratio 1.5
      // gives device columns 15 to 23.
      m_shm->Damage({int(std::floor(r.left() * m_dpr)), int(std::floor(r.top() * m_dpr)),
                     int(std::ceil((r.right() + 1) * m_dpr)), int(std::ceil((r.bottom() + 1) * m_dpr))});
    }
    m_shm->Flush();
    return;
  }
  QPainter p(&view);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (!view.Primary() || !SyncImage()) {
    p.fillRect(e->rect(), Qt::black);
    return;
  }
  const QRect image_rect(0, 0, m_image.width(), m_image.height());
  for (const QRect& r : e->region()) {
    QRect src(qRound(r.x() * m_dpr), qRound(r.y() * m_dpr), qRound(r.width() * m_dpr),
              qRound(r.height() * m_dpr));
    QRect inside = src & image_rect;
    // Where the window reaches past the surface, black goes down first and the image over it.
    if (inside != src) p.fillRect(r, Qt::black);
    if (inside.isEmpty()) continue;
    // Worked back from the clipped source, so that the image keeps its scale when part of the
    // rectangle lies outside it.
    QRectF target(inside.x() / m_dpr, inside.y() / m_dpr, inside.width() / m_dpr,
                  inside.height() / m_dpr);
    p.drawImage(target, m_image, QRectF(inside));
  }
}

QPoint SaverWindow::ClientPoint(const QPointF& global) const {
  // Relative to the saver's client area, also for input on a cover.
  QPointF d = (global - QPointF(m_view->geometry().topLeft())) * m_dpr;
  // Floor keeps points left of or above the window negative: -0.5 becomes -1, not 0. A point 50
  // logical pixels to the left at ratio 2 gives -100.
  return QPoint(int(std::floor(d.x())), int(std::floor(d.y())));
}

void SaverWindow::KeyDown(QKeyEvent* e) {
  e->accept();
  Safely([&] { m_events.NativeKeyDown(VirtualKey(*e), ShiftState(e->modifiers(), QGuiApplication::mouseButtons())); });
}

void SaverWindow::KeyUp(QKeyEvent* e) {
  e->accept();
  // Unless the server sends repeats as presses alone, a release before a
  // repeated press is told by that press: only the real release counts.
  if (e->isAutoRepeat() && !m_hold->DetectableRepeat()) return;
  Safely([&] { m_events.NativeKeyUp(VirtualKey(*e), ShiftState(e->modifiers(), QGuiApplication::mouseButtons())); });
}

void SaverWindow::MouseDown(QMouseEvent* e) {
  e->accept();
  MouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  QPoint c = ClientPoint(e->globalPosition());
  // Remembered so that a move event at the place of the click is not told as a move. Global
  // coordinates let the view and the covers share one value.
  m_last_pointer = e->globalPosition();
  Safely([&] { m_events.NativeMouseDown(b, ShiftState(e->modifiers(), e->buttons()), c.x(), c.y()); });
}

void SaverWindow::MouseUp(QMouseEvent* e) {
  e->accept();
  MouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  QPoint c = ClientPoint(e->globalPosition());
  m_last_pointer = e->globalPosition();
  Safely([&] { m_events.NativeMouseUp(b, ShiftState(e->modifiers(), e->buttons()), c.x(), c.y()); });
}

void SaverWindow::MouseMove(QMouseEvent* e) {
  e->accept();
  // Only a real change of place is a move (no move made up at showing, or
  // when a window appears under a still pointer).
  if (e->globalPosition() == m_last_pointer) return;
  m_last_pointer = e->globalPosition();
  QPoint c = ClientPoint(e->globalPosition());
  Safely([&] { m_events.NativeMouseMove(ShiftState(e->modifiers(), e->buttons()), c.x(), c.y()); });
}

void SaverWindow::CloseCommand() {
  Safely([&] { m_events.NativeClose(); });
}

void SaverWindow::Move(int left, int top) {
  m_left = left;
  m_top = top;
  if (!m_shown) return;
  // A maximised saver stays over the screen unless moved wholly off it.
  QRect want(left, top, m_device.width(), m_device.height());
  // Where the desktop is drawn in this window, it stays.
  DesktopSurface* desktop = m_backend.DesktopMade();
  // On a screen 1920 wide, left = 1919 still shares a column and stays; left = 1920 shares none
  // and goes out of sight.
  if (want.intersects(QRect(QPoint(0, 0), m_device.size())) || (desktop && desktop->InSaverWindow())) {
    if (m_offscreen) {
      GoFullScreen();
      ShowCovers();
    }
    return;
  }
  GoOffscreen(left, top);
}

void SaverWindow::GoOffscreen(int left, int top) {
  // Set first, so that Present stops and move events caused by the placing below are already
  // checked.
  m_offscreen = true;
  m_hold->Release();
  for (auto& c : m_covers) c->hide();
  // Full screen state is dropped before the window is given a place of its own.
  m_view->setWindowState(Qt::WindowNoState);
  QPoint logical = m_screen.topLeft() + QPoint(int(std::floor(left / m_dpr)), int(std::floor(top / m_dpr)));
  m_place->Place(logical, m_screen.size());
  if (!m_view->isVisible()) m_view->show();
  // Out of sight, it still takes the keys: a key release closes it.
  m_view->activateWindow();
  m_view->setFocus(Qt::ActiveWindowFocusReason);
  if (!m_grabbed && !m_backend.BoxOpen()) {
    m_view->grabKeyboard();
    m_grabbed = true;
  }
  // A later look at where the window ended up. The view is the timer's context, so the call lapses
  // if the view is destroyed first.
  QTimer::singleShot(500, m_view.get(), [this] { CheckPulledBack(); });
}

void SaverWindow::ViewMoved() {
  if (m_offscreen) CheckPulledBack();
}

void SaverWindow::CheckPulledBack() {
  // Tested again because the window may have returned to full screen before the timer fired.
  if (m_offscreen) m_place->Check();
}

void SaverWindow::ScreensChanged() {
  if (!m_shown) return;
  if (m_offscreen) {
    // The covers are hidden in this state, so only the place has to adapt.
    m_place->ScreensChanged();
    return;
  }
  // The covers follow the monitors.
  m_covers.clear();
  ShowCovers();
}

void SaverWindow::BoxOpening() {
  // The box must get the keys.
  m_hold->Release();
  if (m_grabbed) {
    m_view->releaseKeyboard();
    m_grabbed = false;
  }
}

void SaverWindow::BoxClosed() {
  // Takes back what BoxOpening let go, according to the state now: the hold on screen, the
  // keyboard grab out of sight.
  if (m_shown && !m_offscreen) m_hold->Hold(true);
  if (m_offscreen && m_view->isVisible()) {
    m_view->activateWindow();
    m_view->grabKeyboard();
    m_grabbed = true;
  }
}

}  // namespace backend::qt
