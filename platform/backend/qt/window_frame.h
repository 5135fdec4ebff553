#pragma once
// A dialog and the window manager's frame around it, on X11: the hints
// that offer it as a fixed dialog frame with a system menu and no
// minimise or maximise, and the frame's extents, so that the whole
// window, frame counted, can be centred. Off X11, or without a window
// manager, there is no frame and nothing to offer.
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <cstdint>
#include <functional>

class QWidget;
struct xcb_connection_t;

namespace backend::qt {

class WindowFrame : public QObject, public QAbstractNativeEventFilter {
 public:
  // changed: the window manager has set the frame's extents anew.
  WindowFrame(QWidget& window, std::function<void()> changed);
  ~WindowFrame() override;
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // Before the window is mapped: move and close only, a title bar with a
  // system menu, no resize handles.
  void OfferFixedDialog();
  // The frame's extents in the window's logical pixels: as the window
  // manager has set them, else its estimate asked for (and waited for a
  // moment) before the window is first mapped; 0 without a frame.
  QMargins Extents();

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  bool ReadExtents(QMargins& out);
  bool WindowManagerEstimates();
  std::uint32_t Window() const;

  QWidget& m_window;
  std::function<void()> m_changed;
  xcb_connection_t* m_conn = nullptr;
  std::uint32_t m_root = 0;
  std::uint32_t m_extents = 0, m_request = 0, m_motif = 0, m_check = 0, m_supported = 0;
};

}  // namespace backend::qt
