#pragma once
// Presenting a window's surface straight from memory the X server reads
// (MIT-SHM): the surface's pixels live in a segment attached to the
// server, and a present is one small put request per rectangle, with no
// copy on our side. The requests go out on a connection of our own, so
// that the server's completion events come to us and not to Qt.
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "platform/win/gdi.h"
#include "platform/win/rect.h"

namespace backend::qt {

class ShmPresenter {
 public:
  // Null when the window's server cannot read our memory: not X11, a
  // remote display, no MIT-SHM with segments passed as files, a window
  // whose pixels are not 0x00RRGGBB words, or PELMORA_SHM=0 in the
  // environment. qt_connection is the one the window was made on.
  static std::unique_ptr<ShmPresenter> Open(xcb_connection_t* qt_connection, xcb_window_t window);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // A zeroed surface of w x h pixels in a new segment the server has
  // attached; null when none can be made (limits, no memory).
  std::unique_ptr<win::Bitmap> MakeSurface(int w, int h);
  // True when surface is the last one made here and the server takes puts.
  bool Presents(const win::Bitmap* surface) const;
  // The connection failed or the server refused a request.
  bool Broken() const { return m_broken; }

  // Notes rectangle r of the surface for the next Flush.
  void Damage(const win::IntRect& r);
  bool Pending() const { return !m_damage.Empty(); }
  // Puts the noted rectangles from the segment into the window, in one
  // write to the server. The server reads the segment later; it tells when
  // it is done with a completion event.
  void Flush();
  // Returns once the server has read everything put so far, so that the
  // surface may be written without tearing the frame being shown. No round
  // trip: it only takes the completion events that came back.
  void WaitIdle();

 private:
  struct Connection;
  struct Segment;
  ShmPresenter(std::shared_ptr<Connection> c, xcb_window_t window, std::uint8_t completion_event);
  // Takes one event; false when there was none or the connection is gone.
  bool Take(bool wait);

  // Shared with the segments, which detach themselves when the surface goes.
  std::shared_ptr<Connection> m_connection;
  xcb_connection_t* m_conn;
  xcb_window_t m_window;
  xcb_gcontext_t m_gc = 0;
  std::uint8_t m_completion_event;
  std::weak_ptr<Segment> m_segment;
  const std::uint8_t* m_bits = nullptr;
  int m_width = 0, m_height = 0;
  std::uint32_t m_shmseg = 0;
  win::RectList m_damage;
  int m_in_flight = 0;  // flushes whose completion has not come back
  bool m_broken = false;
};

}  // namespace backend::qt
