/*
 * Reads and writes the pixels of the X11 root window over a connection of its own, so that drawing
 * lands on top of the windows there. Open gives an object only if the root's pixels have the
 * surfaces' layout and no compositing manager runs. Read and Write take coordinates relative to
 * the rectangle given to Open, clipped to the root, and split large areas into bands that fit a
 * request. Write notes that the screen was changed; Repaint has the windows restore it and clears
 * the note, and the destructor calls it if the note is still set.
 */
#include "platform/backend/qt/x11_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace backend::qt {

namespace {
xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
    if (i == number) return it.data;
  return nullptr;
}

// 24 or 32 bits of depth stored in 32-bit little-endian words, red high:
// the pixels are then the surfaces' own 0x00RRGGBB words.
bool PlainTrueColor(xcb_connection_t* c, xcb_screen_t* s) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  if (s->root_depth != 24 && s->root_depth != 32) return false;
  bool format_ok = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == s->root_depth) format_ok = it.data->bits_per_pixel == 32;
  if (!format_ok) return false;
  // Visuals are listed under their depths, so each depth is searched for the root's own visual.
  // The first match decides, and no match counts as unfit.
  for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != s->root_visual) continue;
      return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
             v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    }
  }
  return false;
}
}  // namespace

bool CompositingManagerRunning(xcb_connection_t* c, int screen_number) {
  // By convention a compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for
  // screen 0.
  std::string name = "_NET_WM_CM_S" + std::to_string(screen_number);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  bool owned = false;
  // The atom is asked for only if it exists. None means nobody ever used the name, so there can be
  // no owner.
  if (atom->atom != XCB_ATOM_NONE) {
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
  }
  std::free(atom);
  return owned;
}

std::unique_ptr<X11Desktop> X11Desktop::Open(const QRect& rect) {
  int number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &number);
  // xcb_connect hands back an object even when it fails; the error has to be asked for, and the
  // object still has to be disconnected.
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return nullptr;
  }
  xcb_screen_t* s = ScreenOf(c, number);
  if (!s || !PlainTrueColor(c, s) || CompositingManagerRunning(c, number)) {
    xcb_disconnect(c);
    return nullptr;
  }
  QRect root(0, 0, s->width_in_pixels, s->height_in_pixels);
  // On a root 1920 wide, a rectangle from 1800 with width 400 keeps 120 columns. The server
  // refuses to read an image reaching beyond the root.
  QRect clipped = rect & root;
  if (clipped.isEmpty()) {
    xcb_disconnect(c);
    return nullptr;
  }
  // The connection now belongs to the object, whose destructor closes it.
  return std::unique_ptr<X11Desktop>(new X11Desktop(c, s, clipped));
}

X11Desktop::X11Desktop(xcb_connection_t* c, xcb_screen_t* s, const QRect& rect)
    : m_conn(c),
      m_root(s->root),
      m_depth(s->root_depth),
      m_root_width(s->width_in_pixels),
      m_root_height(s->height_in_pixels),
      m_rect(rect) {
  m_gc = xcb_generate_id(c);
  // Drawing on the root shows over the windows on it.
  std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
  // The values must stand in the order of their mask bits, subwindow mode first.
  xcb_create_gc(c, m_gc, m_root, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
  xcb_flush(c);
}

X11Desktop::~X11Desktop() {
  if (m_written) Repaint();
  xcb_free_gc(m_conn, m_gc);
  xcb_flush(m_conn);
  xcb_disconnect(m_conn);
}

int X11Desktop::RowsPerRequest(int width) const {
  // A request's length is counted in 4-byte units; keep a margin for the
  // header.
  std::uint64_t max_bytes = std::uint64_t(xcb_get_maximum_request_length(m_conn)) * 4u;
  std::uint64_t row = std::uint64_t(width) * 4u;
  // With a limit of 65535 units, 262140 bytes, and a width of 1920, a row takes 7680 bytes and 34
  // rows fit. The width must not be 0; the callers return on an empty area before asking.
  std::uint64_t rows = max_bytes > 64 ? (max_bytes - 64) / row : 1;
  // At least one row, or the loops over the bands would never advance.
  return int(std::clamp<std::uint64_t>(rows, 1, 4096));
}

void X11Desktop::Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride) {
  // Whatever part of r lies outside the surface is left untouched in dst.
  win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  if (in.Empty()) return;
  const int w = in.Width();
  const int band = RowsPerRequest(w);
  for (int y = in.top; y < in.bottom; y += band) {
    int h = std::min(band, in.bottom - y);
    xcb_get_image_cookie_t ck =
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(m_rect.x() + in.left),
                      std::int16_t(m_rect.y() + y), std::uint16_t(w), std::uint16_t(h), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_conn, ck, nullptr);
    // dst belongs to the corner of r as asked for, not as clipped, and its stride counts pixels.
    // If r starts at column -10, the first ten words of each row are skipped.
    std::uint32_t* out = dst + std::size_t(y - r.top) * dst_stride + (in.left - r.left);
    if (!reply || xcb_get_image_data_length(reply) < w * h * 4) {
      // Nothing readable there: black.
      for (int row = 0; row < h; ++row) std::memset(out + std::size_t(row) * dst_stride, 0, std::size_t(w) * 4);
      std::free(reply);
      continue;
    }
    // At 32 bits per pixel the rows arrive without padding, so each is exactly w words long.
    const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    for (int row = 0; row < h; ++row) {
      const std::uint32_t* s = px + std::size_t(row) * w;
      std::uint32_t* d = out + std::size_t(row) * dst_stride;
      // The top byte carries no colour and may hold anything; the surfaces keep it 0.
      for (int x = 0; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
    }
    std::free(reply);
  }
}

void X11Desktop::Write(const win::IntRect& r, const std::uint32_t* src, int src_stride) {
  win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  if (in.Empty()) return;
  m_written = true;
  const int w = in.Width();
  const int band = RowsPerRequest(w);
  for (int y = in.top; y < in.bottom; y += band) {
    int h = std::min(band, in.bottom - y);
    std::size_t n = std::size_t(w) * h;
    // The buffer only grows and serves later bands and calls again.
    if (m_rows.size() < n) m_rows.resize(n);
    const std::uint32_t* from = src + std::size_t(y - r.top) * src_stride + (in.left - r.left);
    // The request has no stride of its own, so the rows are packed together first.
    for (int row = 0; row < h; ++row)
      std::memcpy(m_rows.data() + std::size_t(row) * w, from + std::size_t(row) * src_stride, std::size_t(w) * 4);
    xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, m_gc, std::uint16_t(w), std::uint16_t(h),
                  std::int16_t(m_rect.x() + in.left), std::int16_t(m_rect.y() + y), 0, m_depth,
                  std::uint32_t(n * 4), reinterpret_cast<const std::uint8_t*>(m_rows.data()));
  }
  xcb_flush(m_conn);
}

// Requests of one connection are handled in order, so the reply to the focus query at the end,
// otherwise unused, shows that all before it are done.
void X11Desktop::Repaint() {
  // The root repaints its background; a window mapped over the screen and
  // taken away again makes every window under it repaint itself.
  xcb_clear_area(m_conn, 1, m_root, 0, 0, 0, 0);
  xcb_window_t w = xcb_generate_id(m_conn);
  // Without a background the window paints nothing of its own when mapped, and override-redirect
  // keeps the window manager from handling it.
  std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
  xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, m_root_width, m_root_height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(m_conn, w);
  xcb_unmap_window(m_conn, w);
  xcb_destroy_window(m_conn, w);
  // Wait until the server has done it.
  std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
  m_written = false;
}

}  // namespace backend::qt
