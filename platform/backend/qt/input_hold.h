#pragma once
// What a shown saver asks of the X server so that every key and button
// reaches it: held keys that repeat their presses without a release, and
// the keyboard and the pointer kept by its window (an active grab), tried
// again while another client holds them. Off X11 it asks nothing.
#include <QObject>
#include <QTimer>

class QWidget;
struct xcb_connection_t;

namespace backend::qt {

class InputHold : public QObject {
 public:
  // Asks for detectable auto-repeat on the program's connection at once.
  explicit InputHold(QWidget& window);
  ~InputHold() override;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  // True when the server repeats held keys by presses alone, so that every
  // release is a real one; false where it refused (the release must then
  // be told from a repeat by the press that follows it).
  bool DetectableRepeat() const { return m_detectable; }
  // Keeps the keyboard, and the pointer too if asked, until Release.
  void Hold(bool pointer);
  void Release();
  bool Held() const { return m_keyboard && (!m_pointer || m_pointer_held); }

 private:
  void Try();

  QWidget& m_window;
  xcb_connection_t* m_conn = nullptr;
  QTimer m_retry;
  bool m_detectable = false;
  bool m_wanted = false;
  bool m_pointer = false;
  bool m_keyboard = false;
  bool m_pointer_held = false;
};

}  // namespace backend::qt
