#pragma once
// One binding per control: the Qt widget that shows a control's model and
// hands the user's actions on it to the model's user-action methods.
#include <QFont>
#include <QWidget>
#include <memory>

namespace vcl {
class TControl;
struct TFont;
}

namespace backend::qt {

class DialogWindow;

class Binding {
 public:
  Binding(vcl::TControl& control, DialogWindow& dialog) : m_control(control), m_dialog(dialog) {}
  virtual ~Binding() = default;
  vcl::TControl& Control() { return m_control; }
  virtual QWidget* Widget() = 0;
  // Children of the control are placed in this widget.
  virtual QWidget* Container() { return Widget(); }
  // The widget follows its model: place, font, state, contents.
  void Sync();
  // A box is opening: let go of anything held pressed.
  virtual void CancelPress() {}
  virtual bool IsDefaultButton() const { return false; }
  virtual void Press() {}

 protected:
  virtual void SyncContent() = 0;
  // Containers keep their children's looks when disabled.
  virtual bool IsContainer() const { return false; }
  vcl::TControl& m_control;
  DialogWindow& m_dialog;
};

// The dialog fonts: a metric match of the stored faces.
QFont FontOf(const vcl::TFont& f);

// Null for controls that have no widget (hidden images and the like).
std::unique_ptr<Binding> MakeBinding(vcl::TControl& control, QWidget* parent, DialogWindow& dialog);

}  // namespace backend::qt
