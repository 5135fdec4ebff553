/*
 * Builds forms from stored descriptions, shows them in backend windows and runs their event
 * handlers under the application object. Load creates the components and binds their properties;
 * Show then creates the window, sizes the surface and raises OnActivate. Native input reaches the
 * Native... methods, which run the form's handlers through TApplication::Guard. Guard presents the
 * rectangles changed on the forms' surfaces and turns standard exceptions into an error box.
 * Closing the main form leads to Terminate, which stops timers, releases form resources and ends
 * the loop. The global Application must be set before input events or random numbers are used.
 */
#include "platform/vcl/forms.h"

#include <cctype>
#include <new>

#include "platform/vcl/extctrls.h"

namespace vcl {

TApplication* Application = nullptr;

// --- TForm ---

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

// The timers are found through Components(), so they are stopped here while the components still
// exist. The window goes next, before the surface and canvas members are destroyed.
TForm::~TForm() {
  StopTimers();
  m_peer.reset();
}

void TForm::Load(const FormDesc& desc) {
  SetName(desc.name);
  for (const auto& p : desc.properties) SetProperty(p, *this);
  std::vector<TComponent*> made;
  for (const auto& cd : desc.components) {
    std::unique_ptr<TComponent> c;
    auto field = m_fields.find(cd.name);
    // A name registered with Field is created as the field's own type, whatever class the
    // description gives; this is what makes the static_cast in its assign function valid.
    if (field != m_fields.end()) c = field->second.create(this);
    else c = CreateComponent(cd.class_name, this);
    c->SetName(cd.name);
    TComponent* raw = Adopt(std::move(c));
    if (field != m_fields.end()) field->second.assign(raw);
    if (auto* control = dynamic_cast<TControl*>(raw)) {
      TWinControl* parent = this;
      if (!cd.parent.empty()) {
        // The parent is looked up among the components made so far, so a description must list a
        // parent before its children.
        parent = dynamic_cast<TWinControl*>(FindComponent(cd.parent));
        if (!parent) throw win::EReadError("Invalid parent " + cd.parent + " of " + cd.name);
      }
      control->SetParent(parent);
    }
    for (const auto& p : cd.properties) raw->SetProperty(p, *this);
    made.push_back(raw);
  }
  if (!m_active_control.empty()) {
    ActiveControl = dynamic_cast<TControl*>(FindComponent(m_active_control));
    if (!ActiveControl) throw win::EReadError("Invalid ActiveControl " + m_active_control);
  }
  // Loaded runs after the whole description is read, so a component can look up another one that
  // was listed after it.
  for (TComponent* c : made) c->Loaded();
  Loaded();
}

const std::any* TForm::FindMethod(const std::string& name) const {
  // Null means no such name; BindEvent turns that, or a handler of a different event type, into
  // EReadError.
  auto it = m_methods.find(name);
  return it == m_methods.end() ? nullptr : &it->second;
}

void TForm::SetProperty(const PropertyDesc& p, TForm& root) {
  const std::string& n = p.name;
  auto ident = [&]() -> const std::string& { return AsIdent(p); };
  if (n == "BorderStyle") {
    const std::string& v = ident();
    if (v == "bsNone") BorderStyle = TBorderStyle::bsNone;
    else if (v == "bsSingle") BorderStyle = TBorderStyle::bsSingle;
    else if (v == "bsSizeable") BorderStyle = TBorderStyle::bsSizeable;
    else if (v == "bsDialog") BorderStyle = TBorderStyle::bsDialog;
    else UnknownProperty(p);
  } else if (n == "FormStyle") {
    // Any identifier other than fsStayOnTop counts as fsNormal, whereas BorderStyle rejects values
    // it does not know.
    FormStyle = ident() == "fsStayOnTop" ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal;
  } else if (n == "WindowState") {
    WindowState = ident() == "wsMaximized" ? TWindowState::wsMaximized : TWindowState::wsNormal;
  } else if (n == "Position") {
    Position = ident() == "poScreenCenter" ? TPosition::poScreenCenter : TPosition::poDesigned;
  } else if (n == "BorderIcons") {
    (void)ident();
  } else if (n == "Ctl3D") {
    Ctl3D = AsBool(p);
  } else if (n == "ClientWidth") {
    m_client_width = int(AsInt(p));
  } else if (n == "ClientHeight") {
    m_client_height = int(AsInt(p));
  } else if (n == "ActiveControl") {
    // Just the name is kept, because the form's properties are read before its components exist;
    // Load resolves it afterwards.
    m_active_control = ident();
  } else if (n == "OnActivate") {
    root.BindEvent(OnActivate, p);
  } else if (n == "OnKeyUp") {
    root.BindEvent(OnKeyUp, p);
  } else if (n == "OnMouseUp") {
    root.BindEvent(OnMouseUp, p);
  } else if (n == "OnMouseMove") {
    root.BindEvent(OnMouseMove, p);
  } else {
    TWinControl::SetProperty(p, root);
  }
}

int TForm::ClientWidth() const {
  // While showing, the window's real size counts; before and after that, the stored size does.
  if (m_peer && m_showing) return m_peer->ClientWidth();
  return m_client_width;
}

int TForm::ClientHeight() const {
  if (m_peer && m_showing) return m_peer->ClientHeight();
  return m_client_height;
}

void TForm::SetClientWidth(int w) { m_client_width = w; }
void TForm::SetClientHeight(int h) { m_client_height = h; }

void TForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  if (m_peer) m_peer->Move(left, top);
}

void TForm::EnsureSurface() {
  // A size of zero or less becomes 1, so a surface can always be created.
  int w = ClientWidth() > 0 ? ClientWidth() : 1;
  int h = ClientHeight() > 0 ? ClientHeight() : 1;
  // A surface of the right size is kept with its drawing; a change of size starts a new one filled
  // with the background.
  if (m_surface && m_surface->Width() == w && m_surface->Height() == h) return;
  std::unique_ptr<win::Bitmap> made = m_peer ? m_peer->MakeSurface(w, h) : nullptr;
  m_surface = made ? std::move(made) : std::make_unique<win::Bitmap>(w, h, win::PixelFormat::Xrgb32);
  // The window's background colour fills every uncovered part.
  std::uint32_t bg = 0;
  win::COLORREF c = ColorToRGB(Color());
  // COLORREF keeps red in the low byte, the surface keeps blue there, so the two are swapped:
  // 0x123456 becomes 0x563412.
  bg = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(m_surface->Scanline(y));
    for (int x = 0; x < w; ++x) row[x] = bg;
  }
  // The surface records what each drawing call changes; the window is
  // given exactly that once the handler that drew has returned.
  m_surface->TrackChanges();
  // The fill wrote the pixels directly, so the whole area is entered as changed; otherwise undrawn
  // background would not be presented.
  m_surface->Changes().Add(win::IntRect{0, 0, w, h});
  if (!m_dc) m_dc = std::make_unique<win::DC>();
  // The same DC is reused for a new surface, so m_canvas and references to it stay valid.
  m_dc->Select(m_surface.get());
  if (!m_canvas) m_canvas = std::make_unique<TCanvas>(m_dc.get());
}

bool TForm::PresentChanges() {
  if (!m_surface || m_surface->Changes().Empty()) return false;
  win::RectList& changes = m_surface->Changes();
  const bool presented = m_peer != nullptr;
  if (m_peer)
    for (const win::IntRect& r : changes) m_peer->Present(r);
  changes.Clear();
  return presented;
}

TCanvas& TForm::Canvas() {
  EnsureSurface();
  return *m_canvas;
}

void TForm::Show() {
  if (!m_peer) m_peer = backend::Current().CreateWindow(*this, *this);
  m_peer->Show();
  // Set before EnsureSurface, so that the surface takes the window's client size and not the
  // stored one.
  m_showing = true;
  EnsureSurface();
  if (Left() != 0 || Top() != 0) m_peer->Move(Left(), Top());
  Activate();
  // The first frame, also when no handler ran.
  if (PresentChanges()) backend::Current().Flush();
}

void TForm::Activate() {
  if (m_activated) return;
  // Set before the handler runs, so a Show from inside OnActivate does not raise it again.
  m_activated = true;
  if (!OnActivate) return;
  if (Application) Application->Guard([this] { OnActivate(this); });
  else OnActivate(this);
}

TModalResult TForm::ShowModal() {
  m_modal_result = TModalResult::mrNone;
  m_in_modal = true;
  Show();
  // OnActivate may already have set a result during Show; the modal loop is then skipped.
  if (m_modal_result == TModalResult::mrNone) backend::Current().RunModal(*this);
  m_in_modal = false;
  if (m_peer) m_peer->Hide();
  m_showing = false;
  return m_modal_result;
}

void TForm::SetModalResult(TModalResult r) {
  m_modal_result = r;
  if (r != TModalResult::mrNone && m_in_modal) backend::Current().EndModal(*this);
}

void TForm::Close() {
  // A modal form keeps a result already set and otherwise gets mrCancel. m_closed stays unset, as
  // ShowModal does the hiding and the form can be shown again.
  if (m_in_modal) {
    if (m_modal_result == TModalResult::mrNone) SetModalResult(TModalResult::mrCancel);
    return;
  }
  if (m_closed) return;
  m_closed = true;
  if (Application && Application->MainForm() == this) Application->Terminate();
  else if (m_peer) m_peer->Hide();
}

void TForm::StopTimers() {
  for (const auto& c : Components())
    if (auto* t = dynamic_cast<TTimer*>(c.get())) t->Stop();
}

void TForm::NativeKeyDown(std::uint16_t, unsigned) {}

void TForm::NativeKeyUp(std::uint16_t key, unsigned shift) {
  if (m_closed || !OnKeyUp) return;
  // The handler takes the key by reference; it gets this copy, and a change to it goes no further.
  Word k = key;
  Application->Guard([&] { OnKeyUp(this, k, shift); });
}

static TMouseButton ButtonOf(backend::MouseButton b) {
  switch (b) {
    case backend::MouseButton::Left: return TMouseButton::mbLeft;
    case backend::MouseButton::Right: return TMouseButton::mbRight;
    case backend::MouseButton::Extra1: return TMouseButton::mbExtra1;
    case backend::MouseButton::Extra2: return TMouseButton::mbExtra2;
    default: return TMouseButton::mbMiddle;
  }
}

void TForm::NativeMouseDown(backend::MouseButton b, unsigned, int, int) {
  if (b == backend::MouseButton::Left) m_left_down = true;
}

void TForm::NativeMouseUp(backend::MouseButton b, unsigned shift, int x, int y) {
  if (m_closed) return;
  // A click is a left press and release over the window, raised before
  // the release's own event.
  if (b == backend::MouseButton::Left && m_left_down) {
    // Cleared before OnClick, so the next click needs a new press even if the handler fails or
    // handles further messages.
    m_left_down = false;
    if (OnClick) Application->Guard([&] { OnClick(this); });
  }
  // The release's own event follows in the same message, even after the
  // click asked to close.
  if (!OnMouseUp) return;
  Application->Guard([&] { OnMouseUp(this, ButtonOf(b), shift, x, y); });
}

void TForm::NativeMouseMove(unsigned shift, int x, int y) {
  if (m_closed || !OnMouseMove) return;
  Application->Guard([&] { OnMouseMove(this, shift, x, y); });
}

void TForm::NativeClose() { Close(); }

// --- TApplication ---

static std::string DefaultTitle(const std::string& exe_name) {
  // The name is cut at its first dot, not its last: "bin/PUZZLE.V2.EXE" gives "Puzzle".
  std::string base = exe_name;
  if (auto slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
  if (auto dot = base.find('.'); dot != std::string::npos) base = base.substr(0, dot);
  for (std::size_t i = 1; i < base.size(); ++i)
    base[i] = char(std::tolower(static_cast<unsigned char>(base[i])));
  if (base.size() > 255) base.resize(255);
  return base;
}

template <class F>
void TApplication::ForEachForm(F&& f) {
  for (const auto& c : Components())
    if (auto* form = dynamic_cast<TForm*>(c.get())) f(*form);
}

TApplication::TApplication(const std::string& exe_name)
    : TComponent(nullptr), m_title(DefaultTitle(exe_name)) {
  Application = this;
}

TApplication::~TApplication() {
  ForEachForm([](TForm& f) { f.StopTimers(); });
  // The global is cleared only if it still refers to this object, so a later application object is
  // left in place.
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(std::string t) {
  if (t.size() > 255) t.resize(255);
  m_title = std::move(t);
}

void TApplication::Run() {
  if (!m_main_form) return;
  m_main_form->Show();
  // A handler run by Show may already have terminated the application; the loop is then not
  // entered.
  if (!m_terminated) backend::Current().RunLoop();
}

void TApplication::Terminate() {
  if (m_terminated) return;
  // Set before the clean-up, so a nested or repeated call returns at once and resources are
  // released a single time.
  m_terminated = true;
  // Timers stop first, then what the forms own goes, then the loop ends.
  ForEachForm([](TForm& f) { f.StopTimers(); });
  ForEachForm([](TForm& f) { f.ReleaseResources(); });
  backend::Current().QuitLoop();
}

// bad_alloc is caught ahead of its base class so that it is shown with the EOutOfMemory text.
// Exceptions not derived from std::exception pass through to the caller.
void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    // What the handler drew before it failed shows behind the box.
    PresentDrawing();
    ShowException(win::EOutOfMemory());
    return;
  } catch (const std::exception& e) {
    PresentDrawing();
    ShowException(e);
    return;
  }
  PresentDrawing();
}

void TApplication::PresentDrawing() {
  bool presented = false;
  // PresentChanges stands left of the ||, so it runs for each form even after an earlier one has
  // presented something.
  for (const auto& c : Components())
    if (auto* f = dynamic_cast<TForm*>(c.get())) presented = f->PresentChanges() || presented;
  if (presented) backend::Current().Flush();
}

void TApplication::ShowException(const std::exception& e) {
  // The box adds the full stop, so messages are raised without one: "Invalid drive" shows as
  // "Invalid drive.".
  std::string text = std::string(e.what()) + '.';
  std::string caption = m_title.substr(0, 63);
  m_showing_error = true;
  try {
    backend::Current().MessageBox(caption, text, backend::BoxIcon::Stop);
  } catch (...) {
    // The flag is also reset when the box itself throws, so ShowingError() does not stay true.
    m_showing_error = false;
    throw;
  }
  m_showing_error = false;
}

std::uint16_t Random(std::uint16_t n) { return Application->Rng().Random(n); }

// Seeds the generator that Random draws from with the backend's time of day.
void Randomize() { Application->Rng().Randomize(backend::Current().TimeOfDay()); }

}  // namespace vcl
