#pragma once
// Rectangles of pixels between the surfaces' 0x00RRGGBB words and an X
// drawable: through a shared-memory segment where the server offers
// MIT-SHM, else in the requests themselves. A put needs no round trip; the
// segment is written again only once the server is known to be done with
// it (a later reply says so).
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/backend/qt/x11_pixels.h"

namespace backend::qt {

class ImageTransfer {
 public:
  // Tries MIT-SHM unless told not to; falls back by itself.
  ImageTransfer(xcb_connection_t* c, PixelLayout layout, bool try_shm);
  ~ImageTransfer();
  ImageTransfer(const ImageTransfer&) = delete;
  ImageTransfer& operator=(const ImageTransfer&) = delete;

  bool Shared() const { return m_seg != 0; }
  const PixelLayout& Layout() const { return m_layout; }

  // Reads w x h pixels at (x, y) of d (inside it) into dst; false where the
  // server refused (the rows so far are kept, the rest black).
  bool Get(xcb_drawable_t d, int x, int y, int w, int h, std::uint32_t* dst, int dst_stride);
  // Writes w x h pixels from src to (x, y) of d; the server clips.
  void Put(xcb_drawable_t d, xcb_gcontext_t gc, int x, int y, int w, int h, const std::uint32_t* src,
           int src_stride);
  // The server replied to something sent after every put so far.
  void ServerCaughtUp() { m_used = 0; }

 private:
  bool AttachSegment();
  int RowsPerBand(int w) const;
  void Sync();

  xcb_connection_t* m_conn;
  PixelLayout m_layout;
  std::uint32_t m_seg = 0;  // the server's name of the segment; 0 without
  std::uint8_t* m_mem = nullptr;
  std::size_t m_size = 0;
  std::size_t m_used = 0;  // bytes of the segment that puts may still read
  std::vector<std::uint8_t> m_rows;  // request data without a segment
};

}  // namespace backend::qt
