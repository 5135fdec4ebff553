/*
 * Runs a form as a fixed-size Qt window and keeps the widgets in step with the form's model. The
 * DialogWindow constructor builds bindings for the control tree, and Sync copies the model to
 * them. User actions enter through UserInput, which runs the action on the model and then syncs;
 * m_syncing keeps changes made by Sync itself from coming back as user actions. While a box is
 * open, input and close commands are dropped. DialogView is the top-level widget and hands closing
 * and Enter to its owner.
 */
#include "platform/backend/qt/dialog_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/backend/qt/dialog_widgets.h"
#include "platform/backend/qt/window_frame.h"
#include "platform/vcl/forms.h"

namespace backend::qt {

namespace {
QColor Rgb(win::COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The standard colour scheme, whatever the desktop theme.
QPalette DialogPalette() {
  QPalette p;
  QColor face = Rgb(vcl::ColorToRGB(vcl::clBtnFace));
  QColor window = Rgb(vcl::ColorToRGB(vcl::clWindow));
  QColor text = Rgb(vcl::ColorToRGB(vcl::clWindowText));
  // Active and Inactive get the same colours, so the dialog doesn't change its looks when another
  // window has the focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, face);
    p.setColor(group, QPalette::Button, face);
    p.setColor(group, QPalette::Base, window);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(group, QPalette::Light, QColor(255, 255, 255));
    p.setColor(group, QPalette::Dark, QColor(128, 128, 128));
    p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
  }
  QColor gray(128, 128, 128);
  p.setColor(QPalette::Disabled, QPalette::Window, face);
  p.setColor(QPalette::Disabled, QPalette::Button, face);
  // A disabled field takes the face colour in place of the window colour, besides its grey text.
  p.setColor(QPalette::Disabled, QPalette::Base, face);
  p.setColor(QPalette::Disabled, QPalette::WindowText, gray);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, gray);
  p.setColor(QPalette::Disabled, QPalette::Text, gray);
  return p;
}
}  // namespace

// --- DialogView ---

DialogView::DialogView(DialogWindow& owner)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
  setAutoFillBackground(true);
}

void DialogView::closeEvent(QCloseEvent* e) {
  // The model closes the dialog (or not).
  e->ignore();
  // With a box open CloseCommand returns at once, and the ignored event leaves the window up.
  m_owner.CloseCommand();
}

void DialogView::keyPressEvent(QKeyEvent* e) {
  // Only keys that the focused widget didn't use arrive here; Enter in a list box, for one,
  // doesn't. Without a usable default button Enter gets the usual QWidget treatment.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_owner.PressDefault()) {
    e->accept();
    return;
  }
  // Escape does nothing: there is no Cancel.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void DialogView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A dialog frame has no minimise; where the window manager minimises it
  // all the same, it comes back at once, or the program would run with
  // nothing on the screen.
  if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
  // Queued so that the state isn't changed from within its own change event, and checked again
  // because it may be restored by then. With this as context, the call is dropped if the view is
  // gone.
  QTimer::singleShot(0, this, [this] {
    if (!(windowState() & Qt::WindowMinimized)) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
  });
}

// --- DialogWindow ---

DialogWindow::DialogWindow(QtBackend& backend, vcl::TForm& form, WindowEvents& events)
    : m_backend(backend), m_form(form), m_events(events) {
  m_view = std::make_unique<DialogView>(*this);
  m_frame = std::make_unique<WindowFrame>(*m_view, [this] { FrameChanged(); });
  // Palette and font are set before Build, so the widgets made under the view inherit them.
  m_view->setPalette(DialogPalette());
  m_view->setFont(FontOf(form.Font()));
  // Keeps signals that come up while widgets are made from reaching the model. It has to be
  // cleared again before Sync below, which would return at once otherwise.
  m_syncing = true;
  Build(form, m_view.get());
  SetTabOrder();
  m_syncing = false;
  m_backend.Register(this);
  Sync();
}

DialogWindow::~DialogWindow() {
  m_backend.Unregister(this);
  // These are plain pointers into m_bindings, so they go first. The frame holds a reference to the
  // view and goes before it.
  m_by_control.clear();
  // The widgets go with their window.
  m_bindings.clear();
  m_frame.reset();
  m_view.reset();
}

void DialogWindow::Build(vcl::TWinControl& parent, QWidget* parent_widget) {
  for (vcl::TControl* c : parent.Controls()) {
    std::unique_ptr<Binding> b = MakeBinding(*c, parent_widget, *this);
    if (!b) continue;
    Binding* raw = b.get();
    m_by_control[c] = raw;
    // A parent's binding stands before those of its children. Sync relies on this order, as a
    // client-aligned child takes its size from the parent widget.
    m_bindings.push_back(std::move(b));
    // Reached only for controls with a binding: children of a control without a widget get none
    // either.
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) Build(*w, raw->Container());
  }
}

void DialogWindow::SetTabOrder() {
  // The tab order counts within each parent.
  std::vector<QWidget*> chain;
  std::function<void(vcl::TWinControl&)> walk = [&](vcl::TWinControl& parent) {
    std::vector<vcl::TControl*> kids = parent.Controls();
    std::stable_sort(kids.begin(), kids.end(), [](vcl::TControl* a, vcl::TControl* b) {
      // Controls with a negative tab order sort behind the others: 2, -1, 0 become 0, 2, -1. Ties
      // keep the parent's order.
      int ta = a->TabOrder() < 0 ? 1 << 20 : a->TabOrder();
      int tb = b->TabOrder() < 0 ? 1 << 20 : b->TabOrder();
      return ta < tb;
    });
    for (vcl::TControl* c : kids) {
      if (QWidget* w = WidgetOf(c)) chain.push_back(w);
      // A container's children follow it directly, before its next sibling.
      if (auto* wc = dynamic_cast<vcl::TWinControl*>(c)) walk(*wc);
    }
  };
  walk(m_form);
  // Links each widget to the one before, from front to back, since each call builds on the links
  // already made. An empty chain or a single widget needs none.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Null for a control that got no widget, so callers have to check.
QWidget* DialogWindow::WidgetOf(const vcl::TControl* c) const {
  auto it = m_by_control.find(c);
  return it == m_by_control.end() ? nullptr : it->second->Widget();
}

void DialogWindow::Show() {
  Sync();
  // Centred as if unframed, then again with the frame that the window
  // manager tells before it maps the window.
  if (QtBackend::PrimaryScreen() && m_form.Position == vcl::TPosition::poScreenCenter) {
    Centre(QMargins());
    m_frame->OfferFixedDialog();
    // Remembered so that FrameChanged can tell a new frame size from the one already allowed for.
    m_centred_frame = m_frame->Extents();
    Centre(m_centred_frame);
  } else {
    m_view->move(m_form.Left(), m_form.Top());
    m_frame->OfferFixedDialog();
  }
  m_view->show();
  m_view->raise();
  m_view->activateWindow();
  if (m_form.ActiveControl) {
    if (QWidget* w = WidgetOf(m_form.ActiveControl)) {
      // A composite widget's focus belongs to its editor.
      QWidget* target = w->focusProxy() ? w->focusProxy() : w;
      for (QWidget* child : w->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus) {
          target = child;
          break;
        }
      if (w->focusPolicy() != Qt::NoFocus) target = w;
      target->setFocus(Qt::ActiveWindowFocusReason);
    }
  }
  // Set last: until here FrameChanged returns at once and doesn't interfere with the placing.
  m_shown = true;
}

void DialogWindow::Centre(const QMargins& frame) {
  QScreen* s = QtBackend::PrimaryScreen();
  if (!s) return;
  QRect g = s->geometry();
  QSize whole = m_view->size().grownBy(frame);
  // The frame counts in the centring, but the position is the client area's. On a 1920 by 1080
  // screen at the origin, a client of 400 by 300 with margins of 4 and a top of 24 makes 408 by
  // 328 and goes to 760, 400.
  QPoint client(g.x() + (g.width() - whole.width()) / 2 + frame.left(),
                g.y() + (g.height() - whole.height()) / 2 + frame.top());
  // The client area's place (static gravity): the window manager puts its
  // frame around it.
  if (m_view->geometry().topLeft() != client) m_view->setGeometry(QRect(client, m_view->size()));
}

void DialogWindow::FrameChanged() {
  // The frame that the window manager made differs from the one the
  // window was centred for.
  if (!m_shown || m_form.Position != vcl::TPosition::poScreenCenter) return;
  QMargins frame = m_frame->Extents();
  if (frame == m_centred_frame) return;
  // Stored before the move, so a further notice with the same frame ends at the comparison above.
  m_centred_frame = frame;
  Centre(frame);
}

void DialogWindow::Hide() {
  m_view->hide();
  m_shown = false;
}

void DialogWindow::Move(int left, int top) {
  // A centred form gets its place from Centre alone.
  if (m_form.Position == vcl::TPosition::poScreenCenter) return;
  m_view->move(left, top);
}

int DialogWindow::ClientWidth() const { return m_form.StoredClientWidth(); }
int DialogWindow::ClientHeight() const { return m_form.StoredClientHeight(); }

void DialogWindow::Sync() {
  // Model changes made during a sync can call in here again; the outer run is still going through
  // the widgets.
  if (m_syncing) return;
  m_syncing = true;
  QString title = QString::fromStdString(m_form.Caption());
  if (m_view->windowTitle() != title) m_view->setWindowTitle(title);
  QSize size(std::max(1, m_form.StoredClientWidth()), std::max(1, m_form.StoredClientHeight()));
  // The minimum size is compared too, because a view may happen to have the right size without
  // being fixed to it. This comes before the bindings, whose client-aligned widgets fill the view.
  if (m_view->size() != size || m_view->minimumSize() != size) m_view->setFixedSize(size);
  for (auto& b : m_bindings) {
    // Each widget shows its model; a widget's own signals are not the
    // user's actions.
    QSignalBlocker block(b->Widget());
    // The blocker covers only the binding's outer widget. What inner widgets send, such as the
    // spin editor's loss of focus, is stopped by m_syncing in UserInput.
    b->Sync();
  }
  m_syncing = false;
}

void DialogWindow::UserInput(const std::function<void()>& action) {
  // The action is dropped, not kept for later, and no sync follows.
  if (m_syncing || m_backend.BoxOpen()) return;
  Safely(action);
  Sync();
}

void DialogWindow::UserInputLater(const std::function<void()>& action) {
  // The action is copied, as the caller's is gone by the time it runs, so it must not capture
  // locals by reference. UserInput's checks are made at that time too, and Qt drops the call if
  // the view is destroyed first.
  QMetaObject::invokeMethod(
      m_view.get(), [this, action] { UserInput(action); }, Qt::QueuedConnection);
}

void DialogWindow::CloseCommand() {
  if (m_backend.BoxOpen()) return;
  Safely([&] { m_events.NativeClose(); });
}

bool DialogWindow::PressDefault() {
  for (auto& b : m_bindings) {
    if (!b->IsDefaultButton()) continue;
    vcl::TControl& c = b->Control();
    // Only the first default button counts: if it is hidden or disabled, no other one is looked
    // for.
    if (!c.Visible() || !c.EffectivelyEnabled()) return false;
    b->Press();
    return true;
  }
  return false;
}

void DialogWindow::BoxOpening() {
  // Held arrows and scroll bars would otherwise go on repeating, as the release of the button may
  // go to the box instead.
  for (auto& b : m_bindings) b->CancelPress();
}

}  // namespace backend::qt
