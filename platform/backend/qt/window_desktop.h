#pragma once
// The desktop where it cannot be drawn on (not X11, a root window of a
// visual we cannot read): the saver window's own surface, so the sprites
// fly over the black saver window, which then stays over the screen.
#include "platform/backend/qt/desktop.h"

namespace backend::qt {

class WindowDesktop : public DesktopSurface {
 public:
  explicit WindowDesktop(QtBackend& backend);

  int Width() const override;
  int Height() const override;
  void Read(const win::IntRect& r, std::uint32_t* dst, int dst_stride_pixels) override;
  void Write(const win::IntRect& r, const std::uint32_t* src, int src_stride_pixels) override;
  void Repaint() override {}
  bool InSaverWindow() const override { return true; }

 private:
  win::Bitmap* Surface() const;

  QtBackend& m_backend;
};

}  // namespace backend::qt
