/*
 * Asks an X server about windows, pixels, cursor and selections over one xcb connection, opened by
 * the constructor and closed by the destructor. Queries block on a reply and free it; a null reply
 * becomes an empty, zero or false result, or leaves pixels at 0xFFFFFFFF. Calls that change
 * something end in Sync(), so the server has carried out the change before they return. WaitFor()
 * stands apart and polls without touching the connection.
 */
#include "x_client.h"

#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace e2e {

// xcb_connect hands back an object even when it fails, so the error is asked for separately and
// the object still disconnected. After a failure m_conn and m_screen stay null.
XClient::XClient(const std::string& display) {
  int number = 0;
  xcb_connection_t* c = xcb_connect(display.c_str(), &number);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return;
  }
  m_conn = c;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // number is the screen part of the display name: ":7.1" gives 1 and takes one step, ":7" gives 0
  // and keeps the first screen.
  for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
  m_screen = it.data;
}

XClient::~XClient() {
  if (m_conn) xcb_disconnect(m_conn);
}

int XClient::ScreenWidth() const { return m_screen ? m_screen->width_in_pixels : 0; }
int XClient::ScreenHeight() const { return m_screen ? m_screen->height_in_pixels : 0; }

xcb_atom_t XClient::Atom(const char* name) {
  // A name unknown to the server is created, not refused, so XCB_ATOM_NONE here means that the
  // request failed.
  auto* r = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

std::string XClient::NameOf(xcb_window_t w) {
  auto read = [&](xcb_atom_t prop, xcb_atom_t type) -> std::optional<std::string> {
    auto* r = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, w, prop, type, 0, 4096), nullptr);
    std::optional<std::string> out;
    if (r && r->type != XCB_ATOM_NONE)
      out = std::string(static_cast<const char*>(xcb_get_property_value(r)),
                        std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return out;
  };
  if (auto n = read(Atom("_NET_WM_NAME"), Atom("UTF8_STRING"))) return *n;
  if (auto n = read(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY)) return *n;
  return {};
}

std::vector<XWindow> XClient::TopLevels() {
  std::vector<XWindow> out;
  if (!m_conn) return out;
  auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_screen->root), nullptr);
  if (!tree) return out;
  xcb_window_t* kids = xcb_query_tree_children(tree);
  int n = xcb_query_tree_children_length(tree);
  for (int i = 0; i < n; ++i) {
    XWindow w;
    w.id = kids[i];
    auto* attr = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, w.id), nullptr);
    auto* geo = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, w.id), nullptr);
    // A window may be destroyed between the tree query and these two requests; a reply is then
    // null and the window is left out.
    if (attr && geo) {
      w.mapped = attr->map_state == XCB_MAP_STATE_VIEWABLE;
      w.x = geo->x;
      w.y = geo->y;
      w.width = geo->width;
      w.height = geo->height;
      w.name = NameOf(w.id);
      out.push_back(w);
    }
    std::free(attr);
    std::free(geo);
  }
  std::free(tree);
  return out;
}

std::optional<XWindow> XClient::FindMapped(const std::string& name) {
  for (const XWindow& w : TopLevels())
    if (w.mapped && w.name == name) return w;
  return std::nullopt;
}

std::vector<XWindow> XClient::MappedTopLevels() {
  std::vector<XWindow> out;
  for (const XWindow& w : TopLevels())
    if (w.mapped) out.push_back(w);
  return out;
}

std::vector<std::uint32_t> XClient::ReadScreen(int x, int y, int w, int h) {
  // The start value has its top byte set, which a masked pixel cannot have, so an unread pixel
  // never passes for a colour.
  std::vector<std::uint32_t> px(std::size_t(w) * h, 0xFFFFFFFFu);
  if (!m_conn) return px;
  auto* r = xcb_get_image_reply(
      m_conn,
      xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(w), std::uint16_t(h), ~0u),
      nullptr);
  // Four bytes a pixel are required: a 10x10 area at 16 bits a pixel returns 200 bytes, not 400,
  // and stays unread.
  if (r && xcb_get_image_data_length(r) >= w * h * 4) {
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = data[i] & 0x00FFFFFFu;
  }
  std::free(r);
  return px;
}

std::uint32_t XClient::Pixel(int x, int y) { return ReadScreen(x, y, 1, 1)[0]; }

void XClient::SetRootColor(std::uint32_t rgb) {
  std::uint32_t v = rgb;
  xcb_change_window_attributes(m_conn, m_screen->root, XCB_CW_BACK_PIXEL, &v);
  // A new background is not painted until the window is cleared; zero width and height reach to
  // its far edges.
  xcb_clear_area(m_conn, 0, m_screen->root, 0, 0, 0, 0);
  Sync();
}

bool XClient::PointerInvisible() {
  // XFixes expects a client to announce its version before any other request; the answer itself is
  // not used.
  auto* ver = xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 4, 0), nullptr);
  std::free(ver);
  auto* img = xcb_xfixes_get_cursor_image_reply(m_conn, xcb_xfixes_get_cursor_image(m_conn), nullptr);
  if (!img) return false;
  const std::uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(img);
  int n = xcb_xfixes_get_cursor_image_cursor_image_length(img);
  bool invisible = true;
  // Alpha is the top byte: 0x80000000 gives 0x80 and counts as visible, although its colour is
  // black.
  for (int i = 0; i < n; ++i)
    if (px[i] >> 24) invisible = false;
  std::free(img);
  return invisible;
}

void XClient::SendClose(xcb_window_t w) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w;
  ev.type = Atom("WM_PROTOCOLS");
  ev.data.data32[0] = Atom("WM_DELETE_WINDOW");
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created w, whatever
  // events it selected.
  xcb_send_event(m_conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  Sync();
}

void XClient::Focus(xcb_window_t w) {
  xcb_set_input_focus(m_conn, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  Sync();
}

xcb_window_t XClient::FocusedWindow() {
  auto* r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
  xcb_window_t w = r ? r->focus : 0;
  std::free(r);
  return w;
}

namespace {
// A mapped top-level window that the window manager leaves alone, with the
// given background attribute.
xcb_window_t MapBareWindow(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h,
                           std::uint32_t back_mask, std::uint32_t back) {
  xcb_window_t win = xcb_generate_id(c);
  // Values must follow the order of the mask bits; both background bits lie below
  // override-redirect, so the background comes first.
  std::uint32_t values[] = {back, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, win, root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                    std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    back_mask | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, win);
  return win;
}
}  // namespace

xcb_window_t XClient::MapColoredWindow(int x, int y, int w, int h, std::uint32_t rgb) {
  xcb_window_t win = MapBareWindow(m_conn, m_screen->root, x, y, w, h, XCB_CW_BACK_PIXEL, rgb);
  Sync();
  return win;
}

void XClient::DestroyWindow(xcb_window_t w) {
  xcb_destroy_window(m_conn, w);
  Sync();
}

void XClient::ClaimCompositingManager() {
  xcb_window_t w = xcb_generate_id(m_conn);
  xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  // A selection needs a window as its owner. This one is never mapped, and as its id is not kept,
  // the claim ends with the connection.
  xcb_set_selection_owner(m_conn, w, Atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
  Sync();
}

void XClient::Sync() {
  if (!m_conn) return;
  // The server handles one client's requests in order, so this reply proves the earlier ones done.
  // It does not show that other programs have handled their events.
  std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

int XClient::Depth() const { return m_screen ? m_screen->root_depth : 0; }

namespace {
int BitsPerPixel(xcb_connection_t* c, int depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data->bits_per_pixel;
  return 0;
}
}  // namespace

std::vector<std::uint32_t> XClient::ReadStored(int x, int y, int w, int h) {
  std::vector<std::uint32_t> px(std::size_t(w) * h, 0xFFFFFFFFu);
  if (!m_conn) return px;
  const int bpp = BitsPerPixel(m_conn, m_screen->root_depth);
  // Rows are padded to 32 bits: 5 pixels at 16 bits make 80 bits, rounded up to 96, so 12 bytes of
  // which 10 hold pixels.
  const std::size_t stride = (std::size_t(w) * bpp + 31) / 32 * 4;
  // Bands that fit a reply.
  const int band = std::max(1, int((std::size_t(1) << 22) / std::max<std::size_t>(stride, 1)));
  // A row of 640 pixels at 32 bits takes 2560 bytes, so a band holds 4194304 / 2560 = 1638 rows
  // and 480 rows need one request. The last band may be shorter.
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    auto* r = xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, std::int16_t(x), std::int16_t(y + top),
                      std::uint16_t(w), std::uint16_t(rows), ~0u),
        nullptr);
    // A band whose reply fails or falls short keeps 0xFFFFFFFF, while the other bands are still
    // filled.
    if (r && std::size_t(xcb_get_image_data_length(r)) >= stride * std::size_t(rows)) {
      const std::uint8_t* data = xcb_get_image_data(r);
      for (int row = 0; row < rows; ++row)
        for (int col = 0; col < w; ++col) {
          const std::uint8_t* p = data + std::size_t(row) * stride + std::size_t(col) * std::size_t(bpp / 8);
          std::uint32_t v = 0;
          std::memcpy(&v, p, std::size_t(bpp / 8));
          px[std::size_t(top + row) * w + col] = bpp == 32 ? v & 0x00FFFFFFu : v;
        }
    }
    std::free(r);
  }
  return px;
}

// Depends on the coordinates and the depth alone, so a test can compute any pixel again. Blocks
// are 6 by 4 pixels: (0, 0) to (5, 3) give 0, while (6, 0) starts from 0x9E3779B1, becomes
// 0x9E33880A after the shift, and is cut to 0x33880A at depth 24 or 0x880A at depth 16.
std::uint32_t XClient::Pattern(int x, int y) const {
  // Blocks of a few pixels in colours far apart, so that any sprite on
  // them or any stale patch shows.
  std::uint32_t v = std::uint32_t(x / 6) * 2654435761u ^ std::uint32_t(y / 4) * 40503u;
  v ^= v >> 13;
  const int depth = m_screen ? m_screen->root_depth : 24;
  if (depth == 30) {
    // 8 bits a channel widened to 10 by repeating the top bits: the
    // colours that 0x00RRGGBB surfaces carry exactly.
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      // For example 0xFF widens to 0x3FF and 0x80 to 0x202.
      const std::uint32_t c8 = (v >> (8 * c)) & 0xFF;
      out |= ((c8 << 2) | (c8 >> 6)) << (10 * c);
    }
    return out;
  }
  return depth >= 32 ? v & 0x00FFFFFFu : v & ((1u << std::min(depth, 24)) - 1u);
}

xcb_window_t XClient::MapPatternWindow(int x, int y, int w, int h) {
  // The window is mapped before it is drawn on, since the server keeps no drawing made on an
  // unmapped window.
  xcb_window_t win = MapBareWindow(m_conn, m_screen->root, x, y, w, h, XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_NONE);
  xcb_gcontext_t gc = xcb_generate_id(m_conn);
  xcb_create_gc(m_conn, gc, win, 0, nullptr);
  const int depth = m_screen->root_depth;
  const int bpp = BitsPerPixel(m_conn, depth);
  const std::size_t stride = (std::size_t(w) * bpp + 31) / 32 * 4;
  // The limit is counted in 4-byte units, and 64 bytes are left for the request's header. A limit
  // of 65535 units leaves 262076 bytes, or 102 rows of 2560 bytes, so 480 rows go out in five
  // bands.
  const std::size_t max_bytes = std::size_t(xcb_get_maximum_request_length(m_conn)) * 4 - 64;
  const int band = std::max(1, int(max_bytes / stride));
  std::vector<std::uint8_t> rows;
  for (int top = 0; top < h; top += band) {
    const int n = std::min(band, h - top);
    rows.assign(stride * std::size_t(n), 0);
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < w; ++col) {
        const std::uint32_t v = Pattern(x + col, y + top + row);
        std::memcpy(rows.data() + std::size_t(row) * stride + std::size_t(col) * std::size_t(bpp / 8), &v,
                    std::size_t(bpp / 8));
      }
    // The target position is relative to the window, whereas Pattern() above was given screen
    // coordinates.
    xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, win, gc, std::uint16_t(w), std::uint16_t(n), 0,
                  std::int16_t(top), 0, std::uint8_t(depth), std::uint32_t(rows.size()), rows.data());
  }
  xcb_free_gc(m_conn, gc);
  Sync();
  return win;
}

std::vector<xcb_atom_t> XClient::WindowStates(xcb_window_t w) {
  std::vector<xcb_atom_t> out;
  auto* r = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, w, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                                   nullptr);
  if (r && r->format == 32) {
    const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    // The length is in bytes, hence the division by 4. A missing property has format 0 and leaves
    // the list empty.
    out.assign(a, a + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

std::vector<xcb_window_t> XClient::ManagedClients() {
  std::vector<xcb_window_t> out;
  auto* r = xcb_get_property_reply(
      m_conn, xcb_get_property(m_conn, 0, m_screen->root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
  if (r && r->format == 32) {
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    out.assign(w, w + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

bool XClient::SelectionOwned(const char* name) {
  auto* r = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, Atom(name)), nullptr);
  const bool owned = r && r->owner != XCB_WINDOW_NONE;
  std::free(r);
  return owned;
}

bool XClient::WindowsRedirected() {
  std::free(xcb_composite_query_version_reply(m_conn, xcb_composite_query_version(m_conn, 0, 4), nullptr));
  // A redirected window has a pixmap of its own to name.
  xcb_window_t w = xcb_generate_id(m_conn);
  std::uint32_t values[] = {1};
  xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_screen->root, -8, -8, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
  // Naming a pixmap fails for an unmapped window even when it is redirected, so the probe is
  // mapped first. It lies outside the screen and bypasses any window manager.
  xcb_map_window(m_conn, w);
  xcb_pixmap_t p = xcb_generate_id(m_conn);
  // The checked request waits for the server's verdict; a null error means that the pixmap was
  // named.
  xcb_generic_error_t* e = xcb_request_check(m_conn, xcb_composite_name_window_pixmap_checked(m_conn, w, p));
  const bool redirected = e == nullptr;
  std::free(e);
  // The pixmap exists only after success and does not go away with the window, so it is freed by
  // itself.
  if (redirected) xcb_free_pixmap(m_conn, p);
  xcb_destroy_window(m_conn, w);
  Sync();
  return redirected;
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and once more after the last sleep.
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace e2e
