#pragma once
// Forms and the application object.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "platform/win/random.h"

namespace vcl {

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TWindowState { wsNormal, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter };

class TTimer;

class TForm : public TWinControl, public backend::WindowEvents {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Builds the components from the stored description.
  void Load(const FormDesc& desc);

  TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  TWindowState WindowState = TWindowState::wsNormal;
  TPosition Position = TPosition::poDesigned;
  bool Ctl3D = true;
  TControl* ActiveControl = nullptr;

  int ClientWidth() const;
  int ClientHeight() const;
  // The client size of the stored description (before the window sizes it).
  int StoredClientWidth() const { return m_client_width; }
  int StoredClientHeight() const { return m_client_height; }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // Setting Left moves the window (also beyond the screen).
  void SetBounds(int left, int top, int width, int height) override;

  // The window's canvas: a 32-bit surface of the client area.
  TCanvas& Canvas();
  win::Bitmap* Surface() { return m_surface.get(); }
  // Hands the window the rectangles of its surface that changed since the
  // last call; false when there were none or there is no window.
  bool PresentChanges();

  void Show();
  TModalResult ShowModal();
  void Close();
  TModalResult ModalResult() const { return m_modal_result; }
  void SetModalResult(TModalResult r);
  bool Showing() const { return m_showing; }
  bool Closed() const { return m_closed; }
  backend::WindowPeer* Peer() { return m_peer.get(); }

  TNotifyEvent OnActivate;
  TKeyEvent OnKeyUp;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Stops the form's timers: the first step of the close path.
  void StopTimers();
  // Called on the close path after the timers stop: release what the form
  // owns beyond its components (a desktop device context).
  virtual void ReleaseResources() {}

  // Method and field tables of the form class, used by the loader.
  const std::any* FindMethod(const std::string& name) const;
  void SetProperty(const PropertyDesc& p, TForm& root) override;

  template <class Event>
  void BindEvent(Event& slot, const PropertyDesc& p) {
    const std::any* m = FindMethod(AsIdent(p));
    if (!m || m->type() != typeid(Event))
      throw win::EReadError("Invalid property value");
    slot = std::any_cast<Event>(*m);
  }

  // backend::WindowEvents
  void NativeKeyDown(std::uint16_t key, unsigned shift) override;
  void NativeKeyUp(std::uint16_t key, unsigned shift) override;
  void NativeMouseDown(backend::MouseButton b, unsigned shift, int x, int y) override;
  void NativeMouseUp(backend::MouseButton b, unsigned shift, int x, int y) override;
  void NativeMouseMove(unsigned shift, int x, int y) override;
  void NativeClose() override;

  // Raises OnActivate once, at the first showing.
  void Activate();

 protected:
  template <class C>
  void Publish(const std::string& name, void (C::*m)(TObject*)) {
    C* self = static_cast<C*>(this);
    m_methods[name] = TNotifyEvent([self, m](TObject* s) { (self->*m)(s); });
  }
  template <class C>
  void Publish(const std::string& name, void (C::*m)(TObject*, Word&, TShiftState)) {
    C* self = static_cast<C*>(this);
    m_methods[name] = TKeyEvent([self, m](TObject* s, Word& k, TShiftState sh) { (self->*m)(s, k, sh); });
  }
  template <class C>
  void Publish(const std::string& name, void (C::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
    C* self = static_cast<C*>(this);
    m_methods[name] = TMouseEvent(
        [self, m](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (self->*m)(s, b, sh, x, y); });
  }
  template <class C>
  void Publish(const std::string& name, void (C::*m)(TObject*, TShiftState, int, int)) {
    C* self = static_cast<C*>(this);
    m_methods[name] =
        TMouseMoveEvent([self, m](TObject* s, TShiftState sh, int x, int y) { (self->*m)(s, sh, x, y); });
  }
  // A published component field: the loader makes the component named so
  // and stores it here.
  template <class T>
  void Field(const std::string& name, T*& field) {
    m_fields[name] = FieldEntry{
        [](TComponent* owner) -> std::unique_ptr<TComponent> { return std::make_unique<T>(owner); },
        [&field](TComponent* c) { field = static_cast<T*>(c); }};
  }

 private:
  void EnsureSurface();
  std::map<std::string, std::any> m_methods;
  struct FieldEntry {
    std::function<std::unique_ptr<TComponent>(TComponent*)> create;
    std::function<void(TComponent*)> assign;
  };
  std::map<std::string, FieldEntry> m_fields;
  std::string m_active_control;
  std::unique_ptr<backend::WindowPeer> m_peer;
  std::unique_ptr<win::Bitmap> m_surface;
  std::unique_ptr<win::DC> m_dc;
  std::unique_ptr<TCanvas> m_canvas;
  int m_client_width = 0, m_client_height = 0;
  bool m_showing = false;
  bool m_activated = false;
  bool m_closed = false;
  bool m_left_down = false;
  bool m_in_modal = false;
  TModalResult m_modal_result = TModalResult::mrNone;
};

class TApplication : public TComponent {
 public:
  // Default title: the program file's name up to its first ".", every
  // letter after the first in lower case.
  explicit TApplication(const std::string& exe_name);
  ~TApplication() override;

  const std::string& Title() const { return m_title; }
  void SetTitle(std::string t);
  TForm* MainForm() const { return m_main_form; }

  // Creates a form of class T into var; the first form is the main form.
  template <class T, class... Args>
  void CreateForm(T*& var, Args&&... args) {
    auto form = std::make_unique<T>(this, std::forward<Args>(args)...);
    var = form.get();
    if (!m_main_form) m_main_form = form.get();
    Adopt(std::move(form));
  }

  // Shows the main form, activates it, and runs the loop until it closes.
  void Run();
  void Terminate();
  bool Terminated() const { return m_terminated; }

  // Runs a handler; a failure is shown in the error box and swallowed.
  // What the handler drew is presented after it, in one batch.
  void Guard(const std::function<void()>& handler);
  // Presents what was drawn on the forms' surfaces, then ends the batch.
  void PresentDrawing();
  void ShowException(const std::exception& e);
  bool ShowingError() const { return m_showing_error; }

  win::RandomGenerator& Rng() { return m_rng; }

 private:
  template <class F>
  void ForEachForm(F&& f);
  std::string m_title;
  TForm* m_main_form = nullptr;
  bool m_terminated = false;
  bool m_showing_error = false;
  win::RandomGenerator m_rng;
};

// The application object of this process (VCL's global).
extern TApplication* Application;

// The run-time library's random numbers on the application's generator.
std::uint16_t Random(std::uint16_t n);
void Randomize();

}  // namespace vcl
