#include "platform/backend/qt/input_hold.h"

#include <xcb/xcb.h>
// The header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QWidget>
#include <cstdlib>

#include "platform/backend/qt/x11_app.h"

namespace backend::qt {

namespace {

constexpr int kRetryMs = 50;
// Held grabs are taken again now and then: the window manager may unmap
// the window for a moment, and that ends them.
constexpr int kKeepMs = 1000;

bool AskDetectableRepeat(xcb_connection_t* c) {
  xcb_xkb_use_extension_reply_t* use =
      xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
  bool supported = use && use->supported;
  std::free(use);
  if (!supported) return false;
  const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  xcb_xkb_per_client_flags_reply_t* r = xcb_xkb_per_client_flags_reply(
      c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
  bool granted = r && (r->value & flag);
  std::free(r);
  return granted;
}

}  // namespace

InputHold::InputHold(QWidget& window) : m_window(window), m_conn(AppConnection()) {
  if (m_conn) m_detectable = AskDetectableRepeat(m_conn);
  m_retry.setSingleShot(true);
  QObject::connect(&m_retry, &QTimer::timeout, this, [this] { Try(); });
}

InputHold::~InputHold() { Release(); }

void InputHold::Hold(bool pointer) {
  if (!m_conn) return;
  if (m_pointer && !pointer && m_pointer_held) {
    xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
    m_pointer_held = false;
  }
  m_wanted = true;
  m_pointer = pointer;
  Try();
}

void InputHold::Release() {
  m_retry.stop();
  m_wanted = false;
  if (!m_conn) return;
  if (m_keyboard) xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
  if (m_pointer_held) xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
  if (m_keyboard || m_pointer_held) xcb_flush(m_conn);
  m_keyboard = m_pointer_held = false;
}

void InputHold::Try() {
  if (!m_wanted) return;
  // A grab needs a viewable window: until the window manager has mapped
  // it, and while another client holds the keyboard or the pointer (a
  // window switcher, a menu), the server refuses; ask again soon.
  if (m_window.isVisible()) {
    const xcb_window_t w = xcb_window_t(m_window.winId());
    xcb_grab_keyboard_cookie_t kc =
        xcb_grab_keyboard(m_conn, 0, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_pointer_cookie_t pc{};
    if (m_pointer) {
      const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                 XCB_EVENT_MASK_LEAVE_WINDOW;
      pc = xcb_grab_pointer(m_conn, 0, w, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                            XCB_CURRENT_TIME);
    }
    xcb_grab_keyboard_reply_t* kr = xcb_grab_keyboard_reply(m_conn, kc, nullptr);
    m_keyboard = kr && kr->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(kr);
    if (m_pointer) {
      xcb_grab_pointer_reply_t* pr = xcb_grab_pointer_reply(m_conn, pc, nullptr);
      m_pointer_held = pr && pr->status == XCB_GRAB_STATUS_SUCCESS;
      std::free(pr);
    }
  }
  m_retry.start(Held() ? kKeepMs : kRetryMs);
}

}  // namespace backend::qt
