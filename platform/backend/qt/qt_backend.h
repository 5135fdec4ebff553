#pragma once
// The real display: Qt 6 Widgets on X11 or Wayland. Windows present the
// forms' surfaces and turn Qt input into window events; timers, boxes and
// loops map onto Qt's.
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/backend/backend.h"

class QApplication;
class QEventLoop;
class QMessageBox;
class QScreen;
class QSocketNotifier;

namespace backend::qt {

class DesktopSurface;

// A window of this backend, for the close path and the boxes.
class QtPeer : public WindowPeer {
 public:
  virtual WindowEvents& Events() = 0;
  virtual vcl::TForm& Form() = 0;
  // A box is about to open: let go of grabs and pressed widgets.
  virtual void BoxOpening() {}
  virtual void BoxClosed() {}
  // Before each timer tick: the window may wait until the server has read
  // what it last presented, so that the tick can draw.
  virtual void BeginTick() {}
  // What was presented since the last flush goes to the server at once.
  virtual void Flush() {}
};

class QtBackend : public QObject, public Backend {
  Q_OBJECT

 public:
  // Expects a display that can be reached; see CanStart.
  QtBackend(int& argc, char** argv);
  ~QtBackend() override;
  const char* Name() const override { return "qt"; }

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::unique_ptr<WindowPeer> CreateWindow(vcl::TForm& form, WindowEvents& events) override;
  int StartTimer(unsigned interval_ms, std::function<void()> tick) override;
  void StopTimer(int id) override;
  void MessageBox(const std::string& caption, const std::string& text, BoxIcon icon) override;
  void Flush() override;
  void RunLoop() override;
  void QuitLoop() override;
  void RunModal(vcl::TForm& form) override;
  void EndModal(vcl::TForm& form) override;
  win::TimeOfDay TimeOfDay() const override;
  win::DeviceSurface* Desktop() override;
  void DesktopReleased() override;
  DesktopSurface* DesktopMade() const { return m_desktop.get(); }

  // The primary screen and its rectangle in device pixels.
  static QScreen* PrimaryScreen();
  static QRect PrimaryDeviceRect();

  void Register(QtPeer* peer);
  void Unregister(QtPeer* peer);
  bool BoxOpen() const { return m_box_depth > 0; }
  // The first window made: the main form's.
  QtPeer* MainPeer() const { return m_peers.empty() ? nullptr : m_peers.front(); }

  int TimerLimit() const { return m_timer_limit; }

 protected:
  void timerEvent(QTimerEvent* e) override;

 private slots:
  void OnSignal();

 private:
  struct Timer {
    std::function<void()> tick;
  };
  std::unique_ptr<QApplication> m_app;
  std::map<int, std::shared_ptr<Timer>> m_timers;
  int m_timer_limit = 32;
  int m_box_depth = 0;
  std::vector<QPointer<QMessageBox>> m_boxes;
  std::vector<QtPeer*> m_peers;
  QEventLoop* m_main_loop = nullptr;
  bool m_quit = false;
  std::map<vcl::TForm*, QEventLoop*> m_modal_loops;
  std::set<vcl::TForm*> m_modal_ended;
  std::unique_ptr<DesktopSurface> m_desktop;
  QSocketNotifier* m_signal_notifier = nullptr;
  int m_signal_fd = -1;
};

// Runs a call into the model from a Qt event handler: nothing may be thrown
// through Qt.
void Safely(const std::function<void()>& call);

}  // namespace backend::qt
