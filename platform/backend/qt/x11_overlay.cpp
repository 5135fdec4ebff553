#include "platform/backend/qt/x11_overlay.h"

#include <xcb/shape.h>

namespace backend::qt {

namespace {
// A frame writes two rectangles a sprite; more only in odd cases.
constexpr std::size_t kRoom = 64;
}  // namespace

OverlayWindow::OverlayWindow(xcb_connection_t* c, const xcb_screen_t* s, int x, int y, int w, int h) : m_conn(c) {
  m_shown.reserve(kRoom);
  m_frame.reserve(kRoom);
  m_window = xcb_generate_id(c);
  // No background: nothing is painted where the shape opens before the
  // frame's pixels arrive.
  const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, s->root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                    std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  // Pointer input goes to whatever lies under it.
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0, 0,
                       nullptr);
  SetShape({});
  static constexpr char kName[] = "desktop sprites";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kName - 1, kName);
  m_gc = xcb_generate_id(c);
  const std::uint32_t gc_values[] = {0};
  xcb_create_gc(c, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, gc_values);
}

OverlayWindow::~OverlayWindow() {
  xcb_free_gc(m_conn, m_gc);
  xcb_destroy_window(m_conn, m_window);
}

void OverlayWindow::SetShape(const std::vector<xcb_rectangle_t>& rects) {
  xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0,
                       std::uint32_t(rects.size()), rects.data());
}

void OverlayWindow::Show() {
  if (m_mapped) return;
  m_shown.clear();
  m_frame.clear();
  SetShape(m_shown);
  xcb_map_window(m_conn, m_window);
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(m_conn, m_window, XCB_CONFIG_WINDOW_STACK_MODE, above);
  m_mapped = true;
}

void OverlayWindow::Hide() {
  m_shown.clear();
  m_frame.clear();
  SetShape(m_shown);
  if (m_mapped) xcb_unmap_window(m_conn, m_window);
  m_mapped = false;
}

bool OverlayWindow::Covered(const std::vector<xcb_rectangle_t>& set, const xcb_rectangle_t& r) {
  for (const xcb_rectangle_t& s : set)
    if (s.x <= r.x && s.y <= r.y && s.x + s.width >= r.x + r.width && s.y + s.height >= r.y + r.height) return true;
  return false;
}

void OverlayWindow::Open(const win::IntRect& r) {
  if (r.Empty()) return;
  const xcb_rectangle_t x{std::int16_t(r.left), std::int16_t(r.top), std::uint16_t(r.Width()),
                          std::uint16_t(r.Height())};
  if (!Covered(m_shown, x)) {
    // Opened before the pixels come: the server keeps only what a window
    // shows.
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, m_window, 0,
                         0, 1, &x);
    m_shown.push_back(x);
  }
  if (!Covered(m_frame, x)) m_frame.push_back(x);
}

void OverlayWindow::EndFrame() {
  if (m_frame.empty() && m_shown.empty()) return;
  // Every pixel this frame did not write shows the screen again.
  SetShape(m_frame);
  m_shown.swap(m_frame);
  m_frame.clear();
}

}  // namespace backend::qt
