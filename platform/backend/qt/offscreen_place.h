#pragma once
// Keeps the desktop-mode window out of sight on any monitor layout: beyond
// every screen, as far past them as the program asked past the primary
// one; and where a window manager pulls it back onto a screen, a window
// that shows no pixel and takes no pointer input yet still has the keys.
// Either way it is left out of task lists and pagers.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

class QScreen;
class QWidget;

namespace backend::qt {

// The screens' geometries (logical), the primary one first.
std::vector<QRect> ScreenRects();
// True when r overlaps some screen.
bool OnSomeScreen(const QRect& r);

class OffscreenPlace {
 public:
  explicit OffscreenPlace(QWidget& view) : m_view(view) {}

  // Moves the view out of sight: requested is where the program put it
  // (logical, on the primary screen's coordinates), size the view's size.
  void Place(const QPoint& requested, const QSize& size);
  // Back to an ordinary window over the screen.
  void Leave();
  // When the view shows on a screen (pulled back, or the screens changed
  // under it), makes it invisible where it is.
  void Check();
  // The screens changed: out of sight again for the new layout.
  void ScreensChanged();

  bool Active() const { return m_active; }
  bool Tiny() const { return m_tiny; }

 private:
  void MakeTiny();
  void LeaveTaskLists();

  QWidget& m_view;
  QPoint m_requested;
  QSize m_size;
  bool m_active = false;
  bool m_tiny = false;
};

// Calls changed whenever a screen is added, removed, or changes its
// geometry, or another screen becomes the primary one.
class ScreenWatch : public QObject {
 public:
  explicit ScreenWatch(std::function<void()> changed);

 private:
  void Follow(QScreen* s);
  std::function<void()> m_changed;
};

}  // namespace backend::qt
