/*
 * Gives the savers their shared window behaviour: clicks, keys and mouse movement close the form,
 * and timer ticks go to the derived FormAnimate. The description binds events by name to the
 * handlers the constructor publishes, so both lists must agree. The desktop DC and its canvas are
 * made and released as a pair.
 */
#include "frame/saveform.h"

namespace frame {

using vcl::Ident;
using vcl::PropertyDesc;

TSaverForm::TSaverForm(vcl::TComponent* owner) : vcl::TForm(owner) {
  Field("AnimationTimer", AnimationTimer);
  Publish("FormClick", &TSaverForm::FormClick);
  Publish("FormKeyUp", &TSaverForm::FormKeyUp);
  Publish("FormMouseUp", &TSaverForm::FormMouseUp);
  Publish("FormMouseMove", &TSaverForm::FormMouseMove);
  Publish("AnimationTimerTimer", &TSaverForm::AnimationTimerTimer);
}

vcl::FormDesc TSaverForm::CommonDescription(unsigned animation_interval) {
  vcl::FormDesc d;
  d.class_name = "TSaveForm";
  d.name = "SaveForm";
  d.properties = {
      {"BorderIcons", Ident{"[]"}},
      {"BorderStyle", Ident{"bsNone"}},
      {"Color", Ident{"clBlack"}},
      {"Ctl3D", false},
      {"Cursor", std::int64_t{-1}},
      {"FormStyle", Ident{"fsStayOnTop"}},
      {"WindowState", Ident{"wsMaximized"}},
      {"OnActivate", Ident{"FormActivate"}},
      {"OnClick", Ident{"FormClick"}},
      {"OnKeyUp", Ident{"FormKeyUp"}},
      {"OnMouseMove", Ident{"FormMouseMove"}},
      {"OnMouseUp", Ident{"FormMouseUp"}},
  };
  d.components.push_back({"TTimer", "AnimationTimer", "",
                          {{"Interval", std::int64_t(animation_interval)},
                           {"OnTimer", Ident{"AnimationTimerTimer"}}}});
  return d;
}

void TSaverForm::FormClick(TObject*) { Close(); }

void TSaverForm::FormKeyUp(TObject*, Word&, TShiftState) { Close(); }

void TSaverForm::FormMouseUp(TObject*, vcl::TMouseButton, TShiftState, int, int) { Close(); }

void TSaverForm::FormMouseMove(TObject*, TShiftState, int, int) {
  // A set flag swallows one move and is cleared; with it clear, the very first move closes the
  // form.
  if (FirstMove) {
    FirstMove = false;
    return;
  }
  Close();
}

void TSaverForm::AnimationTimerTimer(TObject*) { FormAnimate(); }

vcl::TCanvas* TSaverForm::MakeDesktopCanvas() {
  // Without this, a second call would lose the earlier DC unreleased.
  ReleaseDesktop();
  m_desktop_canvas = std::make_unique<vcl::TCanvas>();
  m_desktop_dc = win::GetDC(win::GetDesktopWindow());
  m_desktop_canvas->SetHandle(m_desktop_dc);
  return m_desktop_canvas.get();
}

void TSaverForm::ReleaseDesktop() {
  // The canvas holds the DC's handle, so it goes first. Clearing the pointer afterwards lets the
  // destructor call this again after ReleaseResources.
  m_desktop_canvas.reset();
  if (m_desktop_dc) win::ReleaseDC(win::GetDesktopWindow(), m_desktop_dc);
  m_desktop_dc = nullptr;
}

void TSaverForm::ReleaseResources() {
  // Erasing needs the DC still held, and is skipped when no desktop canvas was made.
  if (m_desktop_dc) EraseFromDesktop();
  ReleaseDesktop();
}

}  // namespace frame
