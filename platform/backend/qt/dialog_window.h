#pragma once
// A dialog form's window: a fixed-size dialog centred on the screen, with
// a widget for each control at its exact place. Widgets hand the user's
// actions to the models and then follow the models.
#include <QMargins>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/backend/qt/qt_backend.h"

namespace vcl {
class TWinControl;
}

namespace backend::qt {

class Binding;
class DialogWindow;
class WindowFrame;

class DialogView : public QWidget {
  Q_OBJECT

 public:
  explicit DialogView(DialogWindow& owner);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  DialogWindow& m_owner;
};

class DialogWindow : public QtPeer {
 public:
  DialogWindow(QtBackend& backend, vcl::TForm& form, WindowEvents& events);
  ~DialogWindow() override;

  void Show() override;
  void Hide() override;
  void Present(const win::IntRect&) override {}
  void Move(int left, int top) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void Sync() override;
  WindowEvents& Events() override { return m_events; }
  vcl::TForm& Form() override { return m_form; }
  void BoxOpening() override;

  // A user's action on a widget: runs it on the model (unless a box is
  // open), then has every widget follow its model again.
  void UserInput(const std::function<void()>& action);
  // The same, after the widget's own event handling has finished (for
  // actions that rebuild the widget they came from).
  void UserInputLater(const std::function<void()>& action);
  void CloseCommand();
  // Enter in the dialog: the default button.
  bool PressDefault();

  QWidget* View() const { return m_view.get(); }
  QWidget* WidgetOf(const vcl::TControl* c) const;

 private:
  void Build(vcl::TWinControl& parent, QWidget* parent_widget);
  void SetTabOrder();
  // The whole window, frame counted, in the middle of the screen.
  void Centre(const QMargins& frame);
  void FrameChanged();

  QtBackend& m_backend;
  vcl::TForm& m_form;
  WindowEvents& m_events;
  std::unique_ptr<DialogView> m_view;
  std::unique_ptr<WindowFrame> m_frame;
  QMargins m_centred_frame;
  std::vector<std::unique_ptr<Binding>> m_bindings;
  std::map<const vcl::TControl*, Binding*> m_by_control;
  bool m_shown = false;
  bool m_syncing = false;
};

}  // namespace backend::qt
