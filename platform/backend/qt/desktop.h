#pragma once
// The live desktop's pixels over the primary screen, for the desktop device
// context: through the X server where its root window can be read, else
// in the saver window itself.
#include <memory>

#include "platform/win/gdi.h"

namespace backend::qt {

class QtBackend;

class DesktopSurface : public win::DeviceSurface {
 public:
  // Erases what was drawn and has the display repaint the screen.
  virtual void Repaint() = 0;
  // A frame (a tick's reads and writes) is done: send it.
  virtual void EndFrame() {}
  // Drawn in the saver window, which must then stay over the screen.
  virtual bool InSaverWindow() const { return false; }
};

// The X server's desktop, else (said on standard error) the saver window.
std::unique_ptr<DesktopSurface> MakeDesktopSurface(QtBackend& backend);

}  // namespace backend::qt
