#pragma once
// The live desktop's pixels over the primary screen, for the desktop device
// context: the root window through xcb where that works, else an overlay.
#include <memory>

#include "platform/win/gdi.h"

namespace backend::qt {

class DesktopSurface : public win::DeviceSurface {
 public:
  // Erases what was drawn and has the display repaint the screen.
  virtual void Repaint() = 0;
};

// The root window on X11 without a compositing manager, else the overlay.
std::unique_ptr<DesktopSurface> MakeDesktopSurface();

}  // namespace backend::qt
