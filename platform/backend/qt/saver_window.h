#pragma once
// The saver's window: frameless, on top, full screen on the primary
// screen, no pointer, showing the form's surface pixel for pixel. Other
// screens get plain black windows that take the same input.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/backend/qt/offscreen_place.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/backend/qt/shm_present.h"

namespace backend::qt {

class InputHold;
class SaverWindow;

class SaverView : public QWidget {
  Q_OBJECT

 public:
  SaverView(SaverWindow& owner, bool primary);
  bool Primary() const { return m_primary; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  // None while the surface is put from shared memory: Qt then keeps no
  // backing store and paints nothing itself.
  QPaintEngine* paintEngine() const override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  SaverWindow& m_owner;
  bool m_primary;
};

class SaverWindow : public QtPeer {
 public:
  SaverWindow(QtBackend& backend, vcl::TForm& form, WindowEvents& events);
  ~SaverWindow() override;

  void Show() override;
  void Hide() override;
  void Present(const win::IntRect& r) override;
  std::unique_ptr<win::Bitmap> MakeSurface(int w, int h) override;
  void Move(int left, int top) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  WindowEvents& Events() override { return m_events; }
  vcl::TForm& Form() override { return m_form; }
  void BoxOpening() override;
  void BoxClosed() override;
  void BeginTick() override;
  void Flush() override;

  // From the views.
  void Paint(SaverView& view, QPaintEvent* e);
  void KeyDown(QKeyEvent* e);
  void KeyUp(QKeyEvent* e);
  void MouseDown(QMouseEvent* e);
  void MouseUp(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void CloseCommand();
  void ViewMoved();

  // For tests of the backend: where the window is, what it does.
  bool Offscreen() const { return m_offscreen; }
  // The surface goes to the server from shared memory, not through Qt.
  bool PutsDirectly() const { return m_direct; }
  bool Tiny() const { return m_place->Tiny(); }
  QWidget* View() const { return m_view.get(); }

 private:
  bool SyncImage();
  bool Direct();
  void SetDirect(bool direct);
  QPoint ClientPoint(const QPointF& global) const;
  void GoOffscreen(int left, int top);
  void GoFullScreen();
  void CheckPulledBack();
  void ShowCovers();
  void ScreensChanged();

  QtBackend& m_backend;
  vcl::TForm& m_form;
  WindowEvents& m_events;
  std::unique_ptr<SaverView> m_view;
  std::vector<std::unique_ptr<SaverView>> m_covers;
  std::unique_ptr<ShmPresenter> m_shm;
  bool m_shm_tried = false;
  bool m_direct = false;
  std::unique_ptr<InputHold> m_hold;
  std::unique_ptr<OffscreenPlace> m_place;
  std::unique_ptr<ScreenWatch> m_screens;
  QImage m_image;
  const void* m_image_bits = nullptr;
  QRect m_screen;  // logical
  QRect m_device;  // device pixels
  qreal m_dpr = 1;
  QPointF m_last_pointer;
  bool m_shown = false;
  bool m_offscreen = false;
  bool m_grabbed = false;
  int m_left = 0, m_top = 0;
};

}  // namespace backend::qt
