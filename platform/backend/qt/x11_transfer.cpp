/*
 * Moves rectangles of pixels to and from an X drawable in horizontal bands, each small enough for
 * the shared segment or for one request. Puts are laid one after another in the segment, and
 * m_used marks how far the server may still be reading. A reply to a later request proves those
 * reads are over, so Get and Sync set m_used back to 0. Without a segment the same loops send the
 * pixels inside the requests.
 */
#include "platform/backend/qt/x11_transfer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace backend::qt {

namespace {
// Room for every sprite rectangle of a tick; larger rectangles go in bands.
constexpr std::size_t kSegmentBytes = std::size_t(2) << 20;
// The segment's size is a multiple of this, so rounding m_used up after a put that fits can't
// carry it past the end.
constexpr std::size_t kAlign = 64;
}  // namespace

ImageTransfer::ImageTransfer(xcb_connection_t* c, PixelLayout layout, bool try_shm)
    : m_conn(c), m_layout(std::move(layout)) {
  if (try_shm) AttachSegment();
}

ImageTransfer::~ImageTransfer() {
  // The connection must still be open here. Requests run in order, so the server finishes the
  // earlier puts before it detaches.
  if (m_seg) xcb_shm_detach(m_conn, m_seg);
  if (m_mem) shmdt(m_mem);
}

// The members are set only at the very end, so on every failure m_seg stays 0 and the transfers
// use plain requests.
bool ImageTransfer::AttachSegment() {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_conn, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  std::free(xcb_shm_query_version_reply(m_conn, xcb_shm_query_version(m_conn), nullptr));
  const int id = shmget(IPC_PRIVATE, kSegmentBytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* mem = shmat(id, nullptr, 0);
  if (mem == reinterpret_cast<void*>(-1)) {
    // A System V segment outlives its process unless it is removed, so this path must remove it
    // too.
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const std::uint32_t seg = xcb_generate_id(m_conn);
  // The checked form waits for the server's answer, so a refusal is known here, before any put
  // relies on the segment.
  xcb_generic_error_t* err = xcb_request_check(m_conn, xcb_shm_attach_checked(m_conn, seg, std::uint32_t(id), 0));
  // Gone once both sides let go; a remote server cannot attach it.
  shmctl(id, IPC_RMID, nullptr);
  if (err) {
    std::free(err);
    shmdt(mem);
    return false;
  }
  m_seg = seg;
  m_mem = static_cast<std::uint8_t*>(mem);
  m_size = kSegmentBytes;
  return true;
}

// For example, 1920 pixels of 32 bits make a row of 7680 bytes, and the 2 MiB segment holds 273 of
// them. The result is at least 1, because Get and Put advance by it and would otherwise loop for
// ever.
int ImageTransfer::RowsPerBand(int w) const {
  const std::size_t row = std::max<std::size_t>(m_layout.Stride(w), 1);
  std::size_t room;
  if (m_seg) {
    room = m_size;
  } else {
    // A request's length counts 4-byte units; leave room for its header.
    const std::size_t max_bytes = std::size_t(xcb_get_maximum_request_length(m_conn)) * 4u;
    room = max_bytes > 64 ? max_bytes - 64 : row;
  }
  return int(std::clamp<std::size_t>(room / row, 1, 32767));
}

void ImageTransfer::Sync() {
  // The focus itself is of no interest. Any request with a reply would do: its answer comes after
  // the server has handled every earlier put.
  std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
  m_used = 0;
}

// dst_stride counts 32-bit words, not bytes. Each band waits for its own reply and is converted
// before the next one, which overwrites the segment from its start.
bool ImageTransfer::Get(xcb_drawable_t d, int x, int y, int w, int h, std::uint32_t* dst, int dst_stride) {
  const int band = RowsPerBand(w);
  const std::size_t stride = m_layout.Stride(w);
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    std::uint32_t* out = dst + std::size_t(top) * std::size_t(dst_stride);
    const std::uint8_t* data = nullptr;
    void* reply = nullptr;
    if (m_seg) {
      // The server handles requests in order: every earlier put has read
      // the segment before this get writes it.
      auto* r = xcb_shm_get_image_reply(
          m_conn,
          xcb_shm_get_image(m_conn, d, std::int16_t(x), std::int16_t(y + top), std::uint16_t(w), std::uint16_t(rows),
                            ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_seg, 0),
          nullptr);
      m_used = 0;
      // An error gives no reply, and a short one would make the conversion read beyond the image,
      // so both count as a refusal.
      if (r && std::size_t(r->size) >= stride * std::size_t(rows)) data = m_mem;
      reply = r;
    } else {
      auto* r = xcb_get_image_reply(
          m_conn,
          xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, d, std::int16_t(x), std::int16_t(y + top), std::uint16_t(w),
                        std::uint16_t(rows), ~0u),
          nullptr);
      m_used = 0;
      if (r && std::size_t(xcb_get_image_data_length(r)) >= stride * std::size_t(rows)) data = xcb_get_image_data(r);
      reply = r;
    }
    if (!data) {
      std::free(reply);
      for (int row = top; row < h; ++row) std::memset(dst + std::size_t(row) * dst_stride, 0, std::size_t(w) * 4);
      return false;
    }
    for (int row = 0; row < rows; ++row)
      m_layout.ToXrgb(data + std::size_t(row) * stride, out + std::size_t(row) * dst_stride, w);
    // Without a segment, data points into the reply, so it can be freed only after the rows are
    // converted.
    std::free(reply);
  }
  return true;
}

// Sends requests without flushing, so they may wait in xcb's buffer until the caller flushes or
// something waits for a reply.
void ImageTransfer::Put(xcb_drawable_t d, xcb_gcontext_t gc, int x, int y, int w, int h, const std::uint32_t* src,
                        int src_stride) {
  const int band = RowsPerBand(w);
  const std::size_t stride = m_layout.Stride(w);
  const auto depth = std::uint8_t(m_layout.Depth());
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    const std::size_t bytes = stride * std::size_t(rows);
    const std::uint32_t* from = src + std::size_t(top) * std::size_t(src_stride);
    if (m_seg) {
      // Writing over bytes below m_used could change a put the server has not read yet, so a full
      // segment has to wait.
      if (m_used + bytes > m_size) Sync();
      std::uint8_t* to = m_mem + m_used;
      for (int row = 0; row < rows; ++row)
        m_layout.FromXrgb(from + std::size_t(row) * src_stride, to + std::size_t(row) * stride, w);
      xcb_shm_put_image(m_conn, d, gc, std::uint16_t(w), std::uint16_t(rows), 0, 0, std::uint16_t(w),
                        std::uint16_t(rows), std::int16_t(x), std::int16_t(y + top), depth,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_seg, std::uint32_t(m_used));
      // A band of 100 bytes moves the next one on by 128.
      m_used += (bytes + kAlign - 1) / kAlign * kAlign;
    } else {
      // The buffer only grows and serves every band again; xcb has copied or sent the data by the
      // time xcb_put_image returns.
      if (m_rows.size() < bytes) m_rows.resize(bytes);
      for (int row = 0; row < rows; ++row)
        m_layout.FromXrgb(from + std::size_t(row) * src_stride, m_rows.data() + std::size_t(row) * stride, w);
      xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, d, gc, std::uint16_t(w), std::uint16_t(rows), std::int16_t(x),
                    std::int16_t(y + top), 0, depth, std::uint32_t(bytes), m_rows.data());
    }
  }
}

}  // namespace backend::qt
