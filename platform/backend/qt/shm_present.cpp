#include "platform/backend/qt/shm_present.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>

namespace backend::qt {

struct ShmPresenter::Connection {
  explicit Connection(xcb_connection_t* conn) : c(conn) {}
  ~Connection() { xcb_disconnect(c); }
  xcb_connection_t* c;
};

// Our side of a segment: the mapping the surface's pixels live in. The
// server keeps its own mapping until it takes the detach.
struct ShmPresenter::Segment {
  Segment(std::shared_ptr<Connection> conn, std::uint32_t id, void* addr, std::size_t size)
      : connection(std::move(conn)), seg(id), bits(addr), bytes(size) {}
  ~Segment() {
    xcb_connection_t* c = connection->c;
    if (!xcb_connection_has_error(c)) {
      xcb_shm_detach(c, seg);
      xcb_flush(c);
    }
    munmap(bits, bytes);
  }
  std::shared_ptr<Connection> connection;
  std::uint32_t seg;
  void* bits;
  std::size_t bytes;
};

namespace {

bool Forbidden() {
  const char* v = std::getenv("PELMORA_SHM");
  return v && std::strcmp(v, "0") == 0;
}

// Memory can only be shared with a server on this machine.
bool LocalSocket(xcb_connection_t* c) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  return addr.ss_family == AF_UNIX;
}

// Segments passed as file descriptors (MIT-SHM 1.2): no System V limits,
// nothing in /dev/shm.
bool SharesFiles(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  bool ok = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
  std::free(v);
  return ok;
}

// Depth 24 in 32-bit little-endian words with red high: the window's
// pixels are then the surface's own 0x00RRGGBB words.
bool PlainWindow(xcb_connection_t* c, xcb_window_t w) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  bool ok = g && a && g->depth == 24;
  if (ok) {
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == 24) format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    bool visual = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
      if (s.data->root != g->root) continue;
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
          if (v.data->visual_id == a->visual)
            visual = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                     v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    }
    ok = format && visual;
  }
  std::free(g);
  std::free(a);
  return ok;
}

}  // namespace

std::unique_ptr<ShmPresenter> ShmPresenter::Open(xcb_connection_t* qt_connection, xcb_window_t window) {
  if (Forbidden() || !qt_connection || !window) return nullptr;
  // The window must exist on the server before another connection uses it.
  std::free(xcb_get_input_focus_reply(qt_connection, xcb_get_input_focus(qt_connection), nullptr));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto connection = std::make_shared<Connection>(c);
  if (xcb_connection_has_error(c) || !LocalSocket(c) || !SharesFiles(c) || !PlainWindow(c, window))
    return nullptr;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  std::unique_ptr<ShmPresenter> p(
      new ShmPresenter(std::move(connection), window, std::uint8_t(ext->first_event + XCB_SHM_COMPLETION)));
  const std::uint32_t no_exposures = 0;
  p->m_gc = xcb_generate_id(c);
  xcb_generic_error_t* err =
      xcb_request_check(c, xcb_create_gc_checked(c, p->m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures));
  if (err) {
    std::free(err);
    return nullptr;
  }
  return p;
}

ShmPresenter::ShmPresenter(std::shared_ptr<Connection> c, xcb_window_t window, std::uint8_t completion_event)
    : m_connection(std::move(c)), m_conn(m_connection->c), m_window(window), m_completion_event(completion_event) {}

ShmPresenter::~ShmPresenter() {
  if (m_gc && !xcb_connection_has_error(m_conn)) {
    xcb_free_gc(m_conn, m_gc);
    xcb_flush(m_conn);
  }
}

std::unique_ptr<win::Bitmap> ShmPresenter::MakeSurface(int w, int h) {
  if (m_broken || w <= 0 || h <= 0 || w > 32767 || h > 32767) return nullptr;
  const std::size_t bytes = std::size_t(w) * 4 * std::size_t(h);
  int fd = memfd_create("pelmora-surface", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* bits = MAP_FAILED;
  if (ftruncate(fd, off_t(bytes)) == 0) bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bits == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  // The server maps the file itself; libxcb closes our descriptor once sent.
  const std::uint32_t seg = xcb_generate_id(m_conn);
  xcb_generic_error_t* err = xcb_request_check(m_conn, xcb_shm_attach_fd_checked(m_conn, seg, fd, 1));
  if (err || xcb_connection_has_error(m_conn)) {
    std::free(err);
    munmap(bits, bytes);
    return nullptr;
  }
  auto segment = std::make_shared<Segment>(m_connection, seg, bits, bytes);
  m_segment = segment;
  m_bits = static_cast<const std::uint8_t*>(bits);
  m_width = w;
  m_height = h;
  m_shmseg = seg;
  m_damage.Clear();
  return std::make_unique<win::Bitmap>(w, h, static_cast<std::uint8_t*>(bits), std::move(segment));
}

bool ShmPresenter::Presents(const win::Bitmap* surface) const {
  return !m_broken && surface && surface->Scanline(0) == m_bits && surface->Width() == m_width &&
         surface->Height() == m_height && !m_segment.expired();
}

void ShmPresenter::Damage(const win::IntRect& r) { m_damage.Add(win::Intersect(r, {0, 0, m_width, m_height})); }

void ShmPresenter::Flush() {
  if (m_broken || m_damage.Empty()) {
    m_damage.Clear();
    return;
  }
  for (int i = 0; i < m_damage.Size(); ++i) {
    const win::IntRect& r = m_damage[i];
    // Requests are done in order: the last one's completion covers all.
    const bool last = i == m_damage.Size() - 1;
    xcb_shm_put_image(m_conn, m_window, m_gc, std::uint16_t(m_width), std::uint16_t(m_height),
                      std::uint16_t(r.left), std::uint16_t(r.top), std::uint16_t(r.Width()),
                      std::uint16_t(r.Height()), std::int16_t(r.left), std::int16_t(r.top), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, m_shmseg, 0);
  }
  m_damage.Clear();
  ++m_in_flight;
  xcb_flush(m_conn);
  // Take what already came back of earlier flushes, so that completions
  // never pile up; this one's is taken before the next write.
  while (m_in_flight > 1 && Take(false)) {
  }
}

void ShmPresenter::WaitIdle() {
  // What came back while we slept is read without waiting on the socket.
  while (m_in_flight > 0 && Take(false)) {
  }
  while (m_in_flight > 0 && Take(true)) {
  }
}

bool ShmPresenter::Take(bool wait) {
  xcb_generic_event_t* ev = wait ? xcb_wait_for_event(m_conn) : xcb_poll_for_event(m_conn);
  if (!ev) {
    if (xcb_connection_has_error(m_conn)) {
      m_broken = true;
      m_in_flight = 0;
    }
    return false;
  }
  if ((ev->response_type & 0x7F) == m_completion_event) {
    --m_in_flight;
  } else if (ev->response_type == 0) {
    // A refused put sends no completion: stop presenting this way.
    m_broken = true;
    m_in_flight = 0;
  }
  std::free(ev);
  return true;
}

}  // namespace backend::qt
