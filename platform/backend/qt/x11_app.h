#pragma once
// The Qt application's own X connection, for what Qt does not offer:
// window-manager hints, input grabs, shared-memory puts.
#include <xcb/xcb.h>

namespace backend::qt {

// Null when the application does not run on X11.
xcb_connection_t* AppConnection();

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

}  // namespace backend::qt
