#pragma once
// Where the root cannot be drawn on (a compositing manager shows the
// windows from their own pixmaps): a window over the primary screen that
// takes no input and shows only what was drawn in the last frame. Its
// bounding shape is the union of the frame's rectangles, so every other
// pixel shows the live screen, with or without a compositing manager.
#include <xcb/xcb.h>

#include <vector>

#include "platform/win/rect.h"

namespace backend::qt {

class OverlayWindow {
 public:
  // Unmapped; x, y, w, h: the primary screen on the root.
  OverlayWindow(xcb_connection_t* c, const xcb_screen_t* screen, int x, int y, int w, int h);
  ~OverlayWindow();
  OverlayWindow(const OverlayWindow&) = delete;
  OverlayWindow& operator=(const OverlayWindow&) = delete;

  xcb_window_t Id() const { return m_window; }
  xcb_gcontext_t Gc() const { return m_gc; }
  bool Mapped() const { return m_mapped; }

  // Mapped on top, showing nothing yet.
  void Show();
  // Shows nothing and is unmapped.
  void Hide();
  // Before a write into r (window coordinates): r becomes part of what
  // the window shows.
  void Open(const win::IntRect& r);
  // The frame is done: the window shows only what this frame wrote.
  void EndFrame();

 private:
  static bool Covered(const std::vector<xcb_rectangle_t>& set, const xcb_rectangle_t& r);
  void SetShape(const std::vector<xcb_rectangle_t>& rects);

  xcb_connection_t* m_conn;
  xcb_window_t m_window = 0;
  xcb_gcontext_t m_gc = 0;
  bool m_mapped = false;
  std::vector<xcb_rectangle_t> m_shown;  // the shape now
  std::vector<xcb_rectangle_t> m_frame;  // written in this frame
};

}  // namespace backend::qt
