/*
 * Gives a dialog fixed-frame hints and measures its frame through properties on the application's
 * X connection. The constructor interns the atoms and installs the event filter; without a
 * connection or screen m_conn is null and the public calls have no effect. Extents reads the frame
 * property, and for a window not yet shown may ask the window manager for an estimate and block
 * briefly. Later changes of that property arrive in nativeEventFilter, which queues the callback.
 */
#include "platform/backend/qt/window_frame.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/backend/qt/x11_app.h"

namespace backend::qt {

namespace {

using namespace std::chrono_literals;

// How long the first showing waits for the window manager's estimate.
constexpr auto kEstimateWait = 250ms;
constexpr auto kEstimatePoll = 5ms;

// The Motif hints' fields and bits.
constexpr std::uint32_t kMwmFunctions = 1, kMwmDecorations = 2;
constexpr std::uint32_t kMwmFuncMove = 4, kMwmFuncClose = 32;
constexpr std::uint32_t kMwmDecorBorder = 2, kMwmDecorTitle = 8, kMwmDecorMenu = 16;

// A property's 32-bit items; empty when it is missing.
std::vector<std::uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                     std::uint32_t max_items) {
  std::vector<std::uint32_t> out;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, max_items), nullptr);
  if (r && r->format == 32) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    // The length is in bytes, so 16 bytes make 4 items. A property of another type comes back with
    // no value and gives an empty list too.
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

}  // namespace

WindowFrame::WindowFrame(QWidget& window, std::function<void()> changed)
    : m_window(window), m_changed(std::move(changed)) {
  m_conn = AppConnection();
  if (!m_conn) return;
  const xcb_setup_t* setup = xcb_get_setup(m_conn);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem) {
    // Null also tells the destructor that no event filter was installed.
    m_conn = nullptr;
    return;
  }
  m_root = it.data->root;
  m_extents = InternAtom(m_conn, "_NET_FRAME_EXTENTS");
  m_request = InternAtom(m_conn, "_NET_REQUEST_FRAME_EXTENTS");
  m_motif = InternAtom(m_conn, "_MOTIF_WM_HINTS");
  m_check = InternAtom(m_conn, "_NET_SUPPORTING_WM_CHECK");
  m_supported = InternAtom(m_conn, "_NET_SUPPORTED");
  QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowFrame::~WindowFrame() {
  if (m_conn) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::uint32_t WindowFrame::Window() const { return std::uint32_t(m_window.winId()); }

void WindowFrame::OfferFixedDialog() {
  if (!m_conn) return;
  // Qt offers resizing and resize handles; a fixed dialog frame has none.
  const std::uint32_t hints[5] = {kMwmFunctions | kMwmDecorations, kMwmFuncMove | kMwmFuncClose,
                                  kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
  xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, Window(), m_motif, m_motif, 32, 5, hints);
  xcb_flush(m_conn);
}

bool WindowFrame::ReadExtents(QMargins& out) {
  std::vector<std::uint32_t> v = Cardinals(m_conn, Window(), m_extents, XCB_ATOM_CARDINAL, 4);
  if (v.size() != 4) return false;
  // Device pixels to the window's logical ones.
  const qreal dpr = m_window.devicePixelRatioF();
  // The property holds left, right, top, bottom, while QMargins takes left, top, right, bottom. At
  // a ratio of 2, the values 2, 2, 60, 4 become margins of 1, 30, 1, 2.
  out = QMargins(qRound(v[0] / dpr), qRound(v[2] / dpr), qRound(v[1] / dpr), qRound(v[3] / dpr));
  return true;
}

bool WindowFrame::WindowManagerEstimates() {
  // Without this property on the root no window manager announces itself, and waiting for an
  // estimate would only use up the whole timeout.
  if (Cardinals(m_conn, m_root, m_check, XCB_ATOM_WINDOW, 1).empty()) return false;
  for (std::uint32_t a : Cardinals(m_conn, m_root, m_supported, XCB_ATOM_ATOM, 1024))
    if (a == m_request) return true;
  return false;
}

QMargins WindowFrame::Extents() {
  QMargins m;
  if (!m_conn || ReadExtents(m)) return m;
  // A window already visible is not waited for: its frame counts as zero until the property
  // arrives and the callback runs.
  if (m_window.isVisible() || !WindowManagerEstimates()) return m;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = Window();
  ev.type = m_request;
  // The request goes to the root with the substructure masks, which is how it reaches the window
  // manager.
  xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(m_conn);
  // The answer is a property on the window; a late one still moves the
  // window through the change callback.
  const auto until = std::chrono::steady_clock::now() + kEstimateWait;
  // This blocks the calling thread for about 250 ms at worst, asking the server every 5 ms. It
  // needs no event loop, since each try reads the property directly.
  while (std::chrono::steady_clock::now() < until) {
    if (ReadExtents(m)) return m;
    std::this_thread::sleep_for(kEstimatePoll);
  }
  return QMargins();
}

bool WindowFrame::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* ev = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client, so it is masked off before comparing.
  if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
  // The created test must come before Window(), because winId() would create the native window as
  // a side effect.
  if (p->atom != m_extents || !m_window.testAttribute(Qt::WA_WState_Created) || p->window != Window())
    return false;
  // After Qt has taken the event in.
  QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
  // False lets Qt go on handling the event.
  return false;
}

}  // namespace backend::qt
