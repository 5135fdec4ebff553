/*
 * Reaches the X connection Qt already holds, and turns names into atoms with one blocking round
 * trip each.
 */
#include "platform/backend/qt/x11_app.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace backend::qt {

xcb_connection_t* AppConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  // The 0 makes the server create an atom for a name it does not know.
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

}  // namespace backend::qt
