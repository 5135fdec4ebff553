#pragma once
// The saver window's common part: the animation timer, the first-move and
// desktop-mode flags, the closing rules and the tick routing.
#include <memory>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win/winapi.h"

namespace frame {

using vcl::TObject;
using vcl::TShiftState;
using vcl::Word;

class TSaverForm : public vcl::TForm {
 public:
  vcl::TTimer* AnimationTimer = nullptr;
  bool FirstMove = false;
  bool AniMode = false;

  void FormClick(TObject* sender);
  void FormKeyUp(TObject* sender, Word& key, TShiftState shift);
  void FormMouseUp(TObject* sender, vcl::TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void AnimationTimerTimer(TObject* sender);
  virtual void FormAnimate() = 0;

  // The desktop canvas of desktop mode: a canvas on the desktop window's
  // DC, owned by the form. Made anew (the old one released) at each call.
  vcl::TCanvas* MakeDesktopCanvas();
  vcl::TCanvas* DesktopCanvas() { return m_desktop_canvas.get(); }
  void ReleaseResources() override;
  ~TSaverForm() override { ReleaseDesktop(); }

 protected:
  explicit TSaverForm(vcl::TComponent* owner);
  // Called on the close path before the desktop DC goes: erase what the
  // program drew over the desktop.
  virtual void EraseFromDesktop() {}
  // The stored description's part common to the three programs: the form's
  // design and event bindings, and AnimationTimer with its design interval.
  static vcl::FormDesc CommonDescription(unsigned animation_interval);

 private:
  void ReleaseDesktop();
  win::DC* m_desktop_dc = nullptr;
  std::unique_ptr<vcl::TCanvas> m_desktop_canvas;
};

}  // namespace frame
