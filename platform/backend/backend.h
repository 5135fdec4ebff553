#pragma once
// The one small interface both display backends implement: top-level
// windows, presenting rectangles, input and timer events, message boxes,
// the loops, the desktop's pixels and the time of day.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/random.h"
#include "platform/win/rect.h"

namespace vcl {
class TForm;
class TControl;
}  // namespace vcl

namespace backend {

// Extra1 and Extra2: the side buttons (X buttons 8 and 9).
enum class MouseButton { Left, Right, Middle, Extra1, Extra2 };
// Shift-state bits as the forms' handlers receive them.
enum ShiftBits : unsigned { kShift = 1, kAlt = 2, kCtrl = 4, kLeft = 8, kRight = 16, kMiddle = 32 };

// What a window hands to its form; the form's side is written in vcl.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void NativeKeyDown(std::uint16_t key, unsigned shift) = 0;
  virtual void NativeKeyUp(std::uint16_t key, unsigned shift) = 0;
  virtual void NativeMouseDown(MouseButton b, unsigned shift, int x, int y) = 0;
  virtual void NativeMouseUp(MouseButton b, unsigned shift, int x, int y) = 0;
  virtual void NativeMouseMove(unsigned shift, int x, int y) = 0;
  // The window's close command (system menu, window manager).
  virtual void NativeClose() = 0;
};

// The native side of a form's window.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  // Shows the window: a saver full screen on top, a dialog centred.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The form's surface changed in rectangle r (client coordinates). The
  // rectangles of one handler's drawing come one after another, and then
  // the backend's Flush.
  virtual void Present(const win::IntRect& r) = 0;
  virtual void Move(int left, int top) = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // A surface of w x h 32-bit pixels in memory that the display reads
  // itself, or null: the form then keeps its own.
  virtual std::unique_ptr<win::Bitmap> MakeSurface(int /*w*/, int /*h*/) { return nullptr; }
  // The form's controls changed (a dialog's widgets follow their models).
  virtual void Sync() {}
};

enum class BoxIcon { Stop, Information };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;

  // Creates the window of a form; the form's surface is given to present.
  virtual std::unique_ptr<WindowPeer> CreateWindow(vcl::TForm& form, WindowEvents& events) = 0;

  // Periodic timers. Returns 0 when no timer is free. Intervals below 10 ms
  // run at 10 ms. Late ticks are coalesced into one.
  virtual int StartTimer(unsigned interval_ms, std::function<void()> tick) = 0;
  virtual void StopTimer(int id) = 0;

  // A modal box; returns when it is answered.
  virtual void MessageBox(const std::string& caption, const std::string& text, BoxIcon icon) = 0;

  // The presents of one handler (a tick, an activation) are complete: the
  // place to send a batch. Called only after something was presented.
  virtual void Flush() {}

  // The application's loop: runs until QuitLoop.
  virtual void RunLoop() = 0;
  virtual void QuitLoop() = 0;
  // A modal loop for one form; returns when EndModal is called for it.
  virtual void RunModal(vcl::TForm& form) = 0;
  virtual void EndModal(vcl::TForm& form) = 0;

  virtual win::TimeOfDay TimeOfDay() const = 0;

  // The desktop's pixels over the primary screen, for the desktop DC.
  virtual win::DeviceSurface* Desktop() = 0;
  // The desktop DC was released: repaint what was drawn through it.
  virtual void DesktopReleased() {}
};

// The backend chosen at start. Install before the application is made.
Backend& Current();
bool Installed();
void Install(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> Uninstall();

}  // namespace backend
