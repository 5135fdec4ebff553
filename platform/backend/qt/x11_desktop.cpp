#include "platform/backend/qt/x11_desktop.h"

#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace backend::qt {

namespace {
const xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
    if (i == number) return it.data;
  return nullptr;
}

bool Present(xcb_connection_t* c, xcb_extension_t* ext) {
  const xcb_query_extension_reply_t* r = xcb_get_extension_data(c, ext);
  return r && r->present;
}

bool SharedMemoryWanted() {
  const char* v = std::getenv("PELMORA_SHM");
  return !(v && std::strcmp(v, "0") == 0);
}

// A frame reads the new place of each sprite: room for many sprites' worth.
constexpr std::size_t kReadsKept = 64;
constexpr std::size_t kPixelsKept = std::size_t(1) << 19;
// Windows on the root asked about in one round trip.
constexpr std::size_t kWindowsAsked = 256;
}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::Open(const QRect& rect, std::string& why_not) {
  int number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &number);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    why_not = "cannot connect to the X display";
    return nullptr;
  }
  const xcb_screen_t* s = ScreenOf(c, number);
  std::optional<PixelLayout> layout;
  if (s) layout = PixelLayout::Of(xcb_get_setup(c), s, s->root_visual, s->root_depth, why_not);
  else why_not = "the X display has no such screen";
  QRect clipped = s ? rect & QRect(0, 0, s->width_in_pixels, s->height_in_pixels) : QRect();
  if (layout && clipped.isEmpty()) why_not = "the primary screen lies outside the root window";
  if (!layout || clipped.isEmpty()) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::unique_ptr<X11Desktop>(new X11Desktop(c, number, s, clipped, std::move(*layout)));
}

X11Desktop::X11Desktop(xcb_connection_t* c, int, const xcb_screen_t* s, const QRect& rect, PixelLayout layout)
    : m_closer{c},
      m_conn(c),
      m_screen(s),
      m_root(s->root),
      m_root_width(s->width_in_pixels),
      m_root_height(s->height_in_pixels),
      m_rect(rect),
      m_transfer(c, std::move(layout), SharedMemoryWanted()) {
  m_gc = xcb_generate_id(c);
  // Drawing on the root shows over the windows on it.
  const std::uint32_t gc_values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
  xcb_create_gc(c, m_gc, m_root, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, gc_values);
  // The root's size follows the monitors.
  const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, mask);
  // Reserved only: the pages are touched as the reads fill them.
  for (Reads& f : m_own) {
    f.rects.reserve(kReadsKept);
    f.pixels.reserve(kPixelsKept);
  }
  m_attr_cookies.reserve(kWindowsAsked);
  m_geometry_cookies.reserve(kWindowsAsked);

  if (Present(c, &xcb_composite_id)) {
    auto* v = xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr);
    m_composite = v && (v->major_version > 0 || v->minor_version >= 2);
    std::free(v);
  }
  if (m_composite) {
    // A compositing manager redirects every window on the root, this one
    // too, which lies outside the screen.
    m_probe = xcb_generate_id(c);
    const std::uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_probe, m_root, -16, -16, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, m_probe);
    SendProbe();
    TakeProbe(true);
  }
  m_hook = std::make_unique<QObject>();
  // A tick's requests go out once the loop has nothing more to do.
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, m_hook.get(), [this] { EndFrame(); });
  xcb_flush(c);
}

X11Desktop::~X11Desktop() {
  m_hook.reset();
  if (m_written || (m_overlay && m_overlay->Mapped())) Repaint();
  m_overlay.reset();
  if (m_probe) xcb_destroy_window(m_conn, m_probe);
  if (m_probe_reply) TakeProbe(true);
  xcb_free_gc(m_conn, m_gc);
}

X11Desktop::Closer::~Closer() {
  xcb_flush(c);
  xcb_disconnect(c);
}

void X11Desktop::SendProbe() {
  if (!m_composite || m_probe_reply) return;
  // Only a redirected window has a pixmap of its own to name.
  m_probe_pixmap = xcb_generate_id(m_conn);
  m_probe_name = xcb_composite_name_window_pixmap_checked(m_conn, m_probe, m_probe_pixmap);
  m_probe_reply = xcb_get_geometry(m_conn, m_probe_pixmap);
}

void X11Desktop::TakeProbe(bool wait) {
  if (!m_probe_reply) return;
  xcb_get_geometry_reply_t* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (wait) {
    reply = xcb_get_geometry_reply(m_conn, *m_probe_reply, &error);
  } else {
    void* r = nullptr;
    if (!xcb_poll_for_reply(m_conn, m_probe_reply->sequence, &r, &error)) return;
    reply = static_cast<xcb_get_geometry_reply_t*>(r);
  }
  m_probe_reply.reset();
  const bool composited = reply != nullptr;
  std::free(reply);
  std::free(error);
  // Answered already: a later reply has come.
  std::free(xcb_request_check(m_conn, m_probe_name));
  if (composited) xcb_free_pixmap(m_conn, m_probe_pixmap);
  if (!xcb_connection_has_error(m_conn)) UseOverlay(composited);
}

void X11Desktop::UseOverlay(bool on) {
  if (on == m_on_overlay) return;
  if (on) {
    if (!Present(m_conn, &xcb_shape_id)) return;
    if (!m_overlay)
      m_overlay = std::make_unique<OverlayWindow>(m_conn, m_screen, m_rect.x(), m_rect.y(), m_rect.width(),
                                                  m_rect.height());
    // The windows were just given pixmaps of their own, copied from the
    // screen with what was drawn on it.
    PutOwnInWindows();
  } else if (m_overlay) {
    // Unredirected, the overlay's pixels stay on the screen: the root
    // repaints its background, but a window that it uncovers need not draw
    // itself again.
    m_overlay->Hide();
    PutOwnInWindows();
  }
  m_on_overlay = on;
}

void X11Desktop::PutOwnInWindows() {
  bool any = false;
  for (const Reads& f : m_own) any = any || !f.rects.empty();
  if (!any) return;
  auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
  if (!tree) return;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  const int count = xcb_query_tree_children_length(tree);
  for (int first = 0; first < count; first += int(kWindowsAsked)) {
    const int n = std::min(count - first, int(kWindowsAsked));
    m_attr_cookies.clear();
    m_geometry_cookies.clear();
    for (int i = 0; i < n; ++i) {
      m_attr_cookies.push_back(xcb_get_window_attributes(m_conn, kids[first + i]));
      m_geometry_cookies.push_back(xcb_get_geometry(m_conn, kids[first + i]));
    }
    for (int i = 0; i < n; ++i) {
      const xcb_window_t kid = kids[first + i];
      auto* a = xcb_get_window_attributes_reply(m_conn, m_attr_cookies[std::size_t(i)], nullptr);
      auto* g = xcb_get_geometry_reply(m_conn, m_geometry_cookies[std::size_t(i)], nullptr);
      const bool shows = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                         a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && g->depth == m_transfer.Layout().Depth() &&
                         kid != m_probe && kid != OverlayId();
      if (shows) {
        // The window's inside, in the desktop's coordinates.
        const int x = g->x + g->border_width - m_rect.x(), y = g->y + g->border_width - m_rect.y();
        const win::IntRect inside{x, y, x + g->width, y + g->height};
        // The oldest first: the newer know better.
        for (auto f = m_own.rbegin(); f != m_own.rend(); ++f)
          for (const Kept& k : f->rects) {
            const win::IntRect in = win::Intersect(k.r, inside);
            if (in.Empty()) continue;
            m_transfer.Put(kid, m_gc, in.left - x, in.top - y, in.Width(), in.Height(), f->At(k, in.left, in.top),
                           k.r.Width());
          }
      }
      std::free(a);
      std::free(g);
    }
  }
  std::free(tree);
}

void X11Desktop::TakeEvents() {
  while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
    if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
      auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
      if (c->window == m_root) {
        m_root_width = c->width;
        m_root_height = c->height;
      }
    }
    std::free(e);
  }
}

void X11Desktop::BeginFrame() {
  if (m_in_frame) return;
  m_in_frame = true;
  TakeEvents();
  SendProbe();
}

void X11Desktop::EndFrame() {
  if (!m_in_frame) return;
  m_in_frame = false;
  if (m_on_overlay && m_overlay) m_overlay->EndFrame();
  if (!m_own[0].rects.empty()) {
    // Moved, not copied: the reserved room goes round with them.
    std::swap(m_own[2], m_own[1]);
    std::swap(m_own[1], m_own[0]);
    m_own[0].Clear();
  }
  xcb_flush(m_conn);
}

void X11Desktop::Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride) {
  const win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  if (in.Empty()) return;
  BeginFrame();
  // The part that lies on the root now; the rest reads black.
  const win::IntRect on_root =
      win::Intersect(win::IntRect{in.left + m_rect.x(), in.top + m_rect.y(), in.right + m_rect.x(),
                                  in.bottom + m_rect.y()},
                     win::IntRect{0, 0, m_root_width, m_root_height});
  std::uint32_t* out = dst + std::size_t(in.top - r.top) * std::size_t(dst_stride) + (in.left - r.left);
  if (on_root.Width() != in.Width() || on_root.Height() != in.Height()) {
    for (int y = 0; y < in.Height(); ++y)
      std::memset(out + std::size_t(y) * std::size_t(dst_stride), 0, std::size_t(in.Width()) * 4);
  }
  if (on_root.Empty()) return;
  out += std::size_t(on_root.top - m_rect.y() - in.top) * std::size_t(dst_stride) +
         (on_root.left - m_rect.x() - in.left);
  if (!m_transfer.Get(m_root, on_root.left, on_root.top, on_root.Width(), on_root.Height(), out, dst_stride))
    return;
  // The desktop's own pixels there, for when a compositing manager comes
  // or goes.
  Keep(win::IntRect{on_root.left - m_rect.x(), on_root.top - m_rect.y(), on_root.right - m_rect.x(),
                    on_root.bottom - m_rect.y()},
       out, dst_stride);
}

void X11Desktop::Keep(const win::IntRect& r, const std::uint32_t* read, int read_stride) {
  Reads& now = m_own[0];
  const std::size_t w = std::size_t(r.Width()), n = w * std::size_t(r.Height());
  if (now.rects.size() == now.rects.capacity() || now.pixels.capacity() - now.pixels.size() < n) return;
  const Kept k{r, now.pixels.size()};
  now.pixels.resize(k.at + n);
  for (int y = 0; y < r.Height(); ++y)
    std::memcpy(now.pixels.data() + k.at + std::size_t(y) * w, read + std::size_t(y) * std::size_t(read_stride),
                w * 4);
  // Where the last frame and this one drew, the screen may show drawing;
  // what they read there before is the desktop's.
  for (const Reads* f : {&m_own[1], &m_own[0]})
    for (const Kept& before : f->rects) {
      const win::IntRect in = win::Intersect(before.r, r);
      for (int y = in.top; y < in.bottom; ++y)
        std::memcpy(now.pixels.data() + k.at + std::size_t(y - r.top) * w + std::size_t(in.left - r.left),
                    f->At(before, in.left, y), std::size_t(in.Width()) * 4);
    }
  now.rects.push_back(k);
}

void X11Desktop::Write(const win::IntRect& r, const std::uint32_t* src, int src_stride) {
  const win::IntRect in = win::Intersect(r, win::IntRect{0, 0, Width(), Height()});
  if (in.Empty()) return;
  BeginFrame();
  TakeProbe(true);
  const std::uint32_t* from = src + std::size_t(in.top - r.top) * std::size_t(src_stride) + (in.left - r.left);
  if (m_on_overlay) {
    if (!m_overlay->Mapped()) m_overlay->Show();
    m_overlay->Open(in);
    m_transfer.Put(m_overlay->Id(), m_overlay->Gc(), in.left, in.top, in.Width(), in.Height(), from, src_stride);
  } else {
    m_transfer.Put(m_root, m_gc, m_rect.x() + in.left, m_rect.y() + in.top, in.Width(), in.Height(), from,
                   src_stride);
    m_written = true;
  }
}

void X11Desktop::Repaint() {
  EndFrame();
  if (m_overlay) m_overlay->Hide();
  if (m_written) {
    // The root repaints its background; a window mapped over the screen
    // and taken away again makes every window under it repaint itself.
    xcb_clear_area(m_conn, 1, m_root, 0, 0, 0, 0);
    xcb_window_t w = xcb_generate_id(m_conn);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, std::uint16_t(m_root_width),
                      std::uint16_t(m_root_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_conn, w);
    xcb_unmap_window(m_conn, w);
    xcb_destroy_window(m_conn, w);
    m_written = false;
  }
  // Wait until the server has done it.
  std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
  m_transfer.ServerCaughtUp();
}

}  // namespace backend::qt
