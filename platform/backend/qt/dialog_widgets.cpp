/*
 * Shows vcl controls as Qt widgets and turns what the user does with them into calls on their
 * models. Make picks a binding by the control's class, and the binding's constructor creates the
 * widget and wires its signals. Binding::Sync copies place, font and state from the model and then
 * calls SyncContent for what is special to the control. User actions go the other way through the
 * dialog's UserInput or UserInputLater; an action that runs there is followed by a new sync, so
 * the model decides what is shown. Bindings hold references to model and dialog, which must
 * outlive them, while the widgets belong to their Qt parents.
 */
#include "platform/backend/qt/dialog_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/backend/qt/dialog_window.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/spin.h"

namespace backend::qt {

namespace {

// A COLORREF holds red in its lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
// ColorToRGB comes first because a TColor may name a system colour instead of holding the value.
QColor ColorOf(vcl::TColor c) {
  win::COLORREF rgb = vcl::ColorToRGB(c);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The size is passed along, so a zero byte inside the string doesn't cut the text short.
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The platform's cursor numbers.
Qt::CursorShape CursorOf(int c) {
  // Binding::Sync unsets the cursor for 0 and doesn't ask here. Numbers outside -2 to -15 fall
  // back to the arrow.
  switch (c) {
    case -2: return Qt::ArrowCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -5: return Qt::SizeAllCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: return Qt::WaitCursor;
    case -12: return Qt::DragMoveCursor;
    case -13: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    default: return Qt::ArrowCursor;
  }
}

// Labels, buttons and editors draw their text with different palette roles, so all three are set.
// The Disabled group is left out: a disabled control keeps the grey of the dialog's palette
// instead of its font colour.
void SetTextColor(QWidget* w, vcl::TColor c) {
  QPalette p = w->palette();
  QColor q = ColorOf(c);
  p.setColor(QPalette::Active, QPalette::WindowText, q);
  p.setColor(QPalette::Inactive, QPalette::WindowText, q);
  p.setColor(QPalette::Active, QPalette::ButtonText, q);
  p.setColor(QPalette::Inactive, QPalette::ButtonText, q);
  p.setColor(QPalette::Active, QPalette::Text, q);
  p.setColor(QPalette::Inactive, QPalette::Text, q);
  w->setPalette(p);
}

// Without a group, setColor changes the Active, Inactive and Disabled colours alike, so the
// background stays the same when a control is disabled.
void SetBackground(QWidget* w, vcl::TColor c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ColorOf(c));
  p.setColor(QPalette::Button, ColorOf(c));
  w->setPalette(p);
}

// The platform's check-mark glyph of an OK button.
QIcon CheckMark() {
  QPixmap pm(18, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0, 128, 0), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const QPointF pts[] = {{3.0, 9.5}, {7.0, 13.5}, {15.0, 4.0}};
  p.drawPolyline(pts, 3);
  return QIcon(pm);
}

// Draws a one-pixel edge and shrinks r by it, so that a second bevel or a caption lands inside the
// first. With both bevels on, a panel of 100 by 30 leaves 96 by 26; bvNone leaves r as it is. A
// bevel that is neither none nor raised is drawn sunken. The second colour is drawn last and so
// wins the two shared corners.
void DrawBevel(QPainter& p, QRect& r, vcl::TPanelBevel bevel) {
  if (bevel == vcl::TPanelBevel::bvNone) return;
  QColor light(255, 255, 255), dark(128, 128, 128);
  QColor tl = bevel == vcl::TPanelBevel::bvRaised ? light : dark;
  QColor br = bevel == vcl::TPanelBevel::bvRaised ? dark : light;
  p.setPen(tl);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(br);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  r.adjust(1, 1, -1, -1);
}

// --- widgets ---

class PanelWidget : public QWidget {
 public:
  PanelWidget(vcl::TPanel& panel, QWidget* parent) : QWidget(parent), m_panel(panel) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, ColorOf(m_panel.Color()));
    // Outer before inner: each call works on the rectangle that the one before has left.
    DrawBevel(p, r, m_panel.BevelOuter);
    DrawBevel(p, r, m_panel.BevelInner);
    if (!m_panel.Caption().empty()) {
      p.setPen(ColorOf(m_panel.Font().Color));
      p.setFont(font());
      p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, Text(m_panel.Caption()));
    }
  }

 private:
  // Read at each paint and not copied, so after a model change an update() is enough to show it.
  vcl::TPanel& m_panel;
};

class GroupBoxWidget : public QWidget {
 public:
  GroupBoxWidget(vcl::TGroupBox& box, QWidget* parent) : QWidget(parent), m_box(box) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ColorOf(m_box.Color()));
    QFontMetrics fm(font());
    // The frame starts half a line down, so that its top edge runs through the middle of the
    // caption: a font 16 pixels high puts it at y 8.
    int top = fm.height() / 2;
    QRect frame = rect().adjusted(0, top, -1, -1);
    // An etched frame: shadow, then highlight one pixel further in.
    p.setPen(QColor(128, 128, 128));
    // drawRect covers one pixel more than the rectangle's size. In a widget 100 wide the shadow
    // spans x 0 to 98 and the highlight below 1 to 99, so both stay inside.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(QColor(255, 255, 255));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (!m_box.Caption().empty()) {
      QString t = Text(m_box.Caption());
      // Measured without the ampersand, since TextShowMnemonic underlines the next letter and
      // doesn't draw the mark itself.
      int w = fm.horizontalAdvance(QString(t).remove(QLatin1Char('&')));
      QRect tr(8, 0, w + 2, fm.height());
      // Wipes out the frame line behind the caption, so it has to come after the frame and before
      // the text.
      p.fillRect(tr, ColorOf(m_box.Color()));
      p.setPen(ColorOf(m_box.Font().Color));
      p.setFont(font());
      p.drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, t);
    }
  }

 private:
  vcl::TGroupBox& m_box;
};

// The platform's list boxes and scroll bars answered the left button
// alone: no jump to the pointer on the middle one, no opening on another
// button's double click.
template <class Base>
class LeftButtonOnly : public Base {
 public:
  using Base::Base;

 protected:
  // Other buttons are accepted though nothing is done with them; if ignored, the press would
  // travel on to the parent widget.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Base::mousePressEvent(e);
    else e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Base::mouseReleaseEvent(e);
    else e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Base::mouseDoubleClickEvent(e);
    else e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Moves with no button held are let through for Qt's hover effects; a drag with only another
    // button held is dropped.
    if (e->buttons() == Qt::NoButton || (e->buttons() & Qt::LeftButton)) Base::mouseMoveEvent(e);
    else e->accept();
  }
};

// The platform's keys and a wheel notch as line steps; the actions go
// through Qt's own action signal like the mouse's.
class ScrollBarWidget : public LeftButtonOnly<QScrollBar> {
 public:
  using LeftButtonOnly::LeftButtonOnly;
  // Ends a held arrow, page area or slider as if the button had been let go. The repeat stops
  // first, so no further step comes in between. The made-up release lies outside the bar and
  // reports no buttons held, which makes QScrollBar forget the pressed part.
  void CancelPress() {
    setRepeatAction(SliderNoAction);
    if (isSliderDown()) setSliderDown(false);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Towards the arrow: left and up step to Min, right and down to Max,
    // whatever Qt's inverted controls would do.
    SliderAction a = SliderNoAction;
    switch (e->key()) {
      case Qt::Key_Left: case Qt::Key_Up: a = SliderSingleStepSub; break;
      case Qt::Key_Right: case Qt::Key_Down: a = SliderSingleStepAdd; break;
      case Qt::Key_PageUp: a = SliderPageStepSub; break;
      case Qt::Key_PageDown: a = SliderPageStepAdd; break;
      case Qt::Key_Home: a = SliderToMinimum; break;
      case Qt::Key_End: a = SliderToMaximum; break;
      // An ignored key goes on to the parent widgets, which is how Enter on a scroll bar still
      // reaches the dialog's default button.
      default: e->ignore(); return;
    }
    e->accept();
    triggerAction(a);
  }

  void wheelEvent(QWheelEvent* e) override {
    // One line step a notch (up or left towards Min), never Qt's three.
    e->accept();
    QPoint d = e->angleDelta();
    // Fine wheels and touchpads send parts of a notch, which add up here: three events of 40 make
    // one step at the third. A single 250 makes two steps and leaves 10 for the next event.
    // Sideways movement counts only when there is no vertical one.
    m_wheel += d.y() != 0 ? d.y() : d.x();
    while (m_wheel >= kNotch) {
      m_wheel -= kNotch;
      triggerAction(SliderSingleStepSub);
    }
    while (m_wheel <= -kNotch) {
      m_wheel += kNotch;
      triggerAction(SliderSingleStepAdd);
    }
  }

 private:
  // Qt reports 120 for one notch of an ordinary wheel.
  static constexpr int kNotch = 120;
  int m_wheel = 0;
};

// Arrow keys on a radio button move within its group.
class RadioWidget : public QRadioButton {
 public:
  // Gets every key, not just arrows. True means that the key is used up; false, or no function
  // set, leaves it to QRadioButton.
  std::function<bool(int key)> on_arrow;
  using QRadioButton::QRadioButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (on_arrow && on_arrow(e->key())) {
      e->accept();
      return;
    }
    QRadioButton::keyPressEvent(e);
  }
};

class ListWidget : public LeftButtonOnly<QListWidget> {
 public:
  std::function<void()> on_enter;
  using LeftButtonOnly::LeftButtonOnly;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && on_enter) {
      // Taken here, so that Enter opens the row and doesn't travel up to DialogView, where it
      // would press the default button.
      e->accept();
      on_enter();
      return;
    }
    QListWidget::keyPressEvent(e);
  }
};

// --- bindings ---

class LabelBinding : public Binding {
 public:
  LabelBinding(vcl::TLabel& l, QWidget* parent, DialogWindow& d) : Binding(l, d), m_label(l) {
    m_widget = new QLabel(parent);
    // Without this QLabel guesses the format, and a caption that looks like markup would be shown
    // as rich text.
    m_widget->setTextFormat(Qt::PlainText);
    m_widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_widget->setWordWrap(false);
    m_widget->setFocusPolicy(Qt::NoFocus);
  }
  QWidget* Widget() override { return m_widget; }

 protected:
  void SyncContent() override {
    m_widget->setText(Text(m_label.Caption()));
    SetTextColor(m_widget, m_label.Font().Color);
    Qt::Alignment h = Qt::AlignLeft;
    if (m_label.Alignment == vcl::TAlignment::taCenter) h = Qt::AlignHCenter;
    else if (m_label.Alignment == vcl::TAlignment::taRightJustify) h = Qt::AlignRight;
    m_widget->setAlignment(h | Qt::AlignTop);
    if (m_label.AutoSize) {
      // Sized to its text, as the stored place was made for; a centred
      // caption grows on both sides so that it stays centred.
      int w = QFontMetrics(m_widget->font()).horizontalAdvance(m_widget->text());
      // For a place 40 wide and a text of 61, grow is 21: a centred label moves left by 10, a
      // right-aligned one by 21, a left-aligned one not at all. A text that fits leaves the place
      // alone.
      int grow = w - m_widget->width();
      if (grow > 0) {
        int left = m_widget->x();
        if (h == Qt::AlignHCenter) left -= grow / 2;
        else if (h == Qt::AlignRight) left -= grow;
        // Binding::Sync puts the model's place back before it calls SyncContent, so the growth
        // doesn't add up from one sync to the next.
        m_widget->setGeometry(left, m_widget->y(), w, m_widget->height());
      }
    }
  }

 private:
  vcl::TLabel& m_label;
  QLabel* m_widget;
};

// A panel or a group box: a container that paints its own frame.
template <class Model, class Frame>
class ContainerBinding : public Binding {
 public:
  ContainerBinding(Model& m, QWidget* parent, DialogWindow& d) : Binding(m, d) {
    m_widget = new Frame(m, parent);
    m_widget->setFocusPolicy(Qt::NoFocus);
  }
  QWidget* Widget() override { return m_widget; }

 protected:
  // The frame reads caption, colours and bevels from the model as it paints, so there is nothing
  // to copy, only a repaint to ask for.
  void SyncContent() override { m_widget->update(); }
  bool IsContainer() const override { return true; }

 private:
  Frame* m_widget;
};

using PanelBinding = ContainerBinding<vcl::TPanel, PanelWidget>;
using GroupBoxBinding = ContainerBinding<vcl::TGroupBox, GroupBoxWidget>;

class ScrollBarBinding : public Binding {
 public:
  ScrollBarBinding(vcl::TScrollBar& s, QWidget* parent, DialogWindow& d) : Binding(s, d), m_bar(s) {
    // The direction comes from the longer side at creation, with a square bar counted as
    // horizontal. A later change of size doesn't turn the bar.
    Qt::Orientation o = s.Width() >= s.Height() ? Qt::Horizontal : Qt::Vertical;
    m_widget = new ScrollBarWidget(o, parent);
    // actionTriggered covers the mouse as well as the keys and wheel steps that ScrollBarWidget
    // turns into actions, so this one connection sees them all.
    QObject::connect(m_widget, &QAbstractSlider::actionTriggered, m_widget, [this](int action) { Act(action); });
  }
  QWidget* Widget() override { return m_widget; }
  void CancelPress() override { m_widget->CancelPress(); }

 protected:
  void SyncContent() override {
    // A Max below Min gives an empty range at Min instead of a reversed one.
    m_widget->setRange(m_bar.Min(), std::max(m_bar.Min(), m_bar.Max()));
    m_widget->setSingleStep(m_bar.SmallChange());
    m_widget->setPageStep(m_bar.LargeChange());
    // Both are compared because they can differ: in the middle of an action Qt has moved the
    // slider position already while value is still the old one.
    if (m_widget->sliderPosition() != m_bar.Position() || m_widget->value() != m_bar.Position()) {
      m_widget->setValue(m_bar.Position());
      m_widget->setSliderPosition(m_bar.Position());
    }
  }

 private:
  // Turns Qt's action into the model's scroll code. Qt's own idea of the new position is used only
  // for a drag; for steps, pages and ends the model is told the code and works out the position
  // itself.
  void Act(int action) {
    using vcl::TScrollCode;
    TScrollCode code;
    int pos = 0;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = TScrollCode::scLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = TScrollCode::scLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = TScrollCode::scPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = TScrollCode::scPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = TScrollCode::scTop; break;
      case QAbstractSlider::SliderToMaximum: code = TScrollCode::scBottom; break;
      case QAbstractSlider::SliderMove:
        code = TScrollCode::scTrack;
        pos = m_widget->sliderPosition();
        break;
      // Actions without a scroll code, such as SliderNoAction, leave the model untouched.
      default: return;
    }
    m_dialog.UserInput([&] { m_bar.Scroll(code, pos); });
    // Qt moves the slider itself after this signal; it must land where the
    // model is.
    QSignalBlocker block(m_widget);
    // This also runs when UserInput dropped the action, and then takes the slider back to where it
    // was.
    m_widget->setSliderPosition(m_bar.Position());
  }

  vcl::TScrollBar& m_bar;
  ScrollBarWidget* m_widget;
};

// A check box or a radio button. The model keeps the state, and a radio
// group's one choice; the widget only shows it.
template <class Model, class Button>
class ToggleBinding : public Binding {
 public:
  ToggleBinding(Model& m, QWidget* parent, DialogWindow& d) : Binding(m, d), m_model(m) {
    m_widget = new Button(parent);
    // Only RadioWidget has on_arrow. For a check box this branch is discarded and Arrow is never
    // instantiated, which matters because Arrow compares the model with radio buttons and wouldn't
    // compile there.
    if constexpr (std::is_same_v<Button, RadioWidget>) m_widget->on_arrow = [this](int key) { return Arrow(key); };
    // Qt would otherwise uncheck sibling radio buttons by itself, beside the choice that the model
    // keeps.
    m_widget->setAutoExclusive(false);
    // Qt has flipped the button before clicked arrives; the sync that follows Click sets it to
    // what the model decided. setChecked in SyncContent doesn't emit clicked, so it can't start
    // another round.
    QObject::connect(m_widget, &QAbstractButton::clicked, m_widget,
                     [this] { m_dialog.UserInput([this] { m_model.Click(); }); });
  }
  QWidget* Widget() override { return m_widget; }

 protected:
  void SyncContent() override {
    m_widget->setText(Text(m_model.Caption()));
    m_widget->setChecked(m_model.Checked());
    SetTextColor(m_widget, m_model.Font().Color);
  }

 private:
  // The next or previous button of the same parent, in tab order and
  // round, takes the focus and is checked, whether a tab stop or not.
  bool Arrow(int key) {
    // Returns true when the key is used up. Keys other than arrows return false and get
    // QRadioButton's usual treatment.
    bool forward;
    switch (key) {
      case Qt::Key_Left: case Qt::Key_Up: forward = false; break;
      case Qt::Key_Right: case Qt::Key_Down: forward = true; break;
      default: return false;
    }
    if (!m_model.Parent()) return false;
    std::vector<vcl::TRadioButton*> group;
    for (vcl::TControl* c : m_model.Parent()->Controls())
      if (auto* r = dynamic_cast<vcl::TRadioButton*>(c)) group.push_back(r);
    // The sort is stable, so buttons with equal tab orders keep the order in which the parent
    // lists them.
    std::stable_sort(group.begin(), group.end(),
                     [](vcl::TControl* a, vcl::TControl* b) { return a->TabOrder() < b->TabOrder(); });
    auto self = std::find(group.begin(), group.end(), &m_model);
    if (self == group.end()) return false;
    const std::size_t n = group.size(), at = std::size_t(self - group.begin());
    // Starts at 1 and stops before n, so each other button is tried once and this one not at all.
    for (std::size_t step = 1; step < n; ++step) {
      // Adding n before subtracting keeps the unsigned index from going below zero: in a group of
      // 4, going back from index 0 gives (0 + 4 - 1) % 4, which is 3.
      vcl::TRadioButton* r = group[forward ? (at + step) % n : (at + n - step) % n];
      QWidget* w = m_dialog.WidgetOf(r);
      // Buttons that are hidden, disabled or without a widget are passed over, and the search goes
      // on to the next one.
      if (!w || !r->Visible() || !r->EffectivelyEnabled()) continue;
      w->setFocus(Qt::TabFocusReason);
      // A button that is checked already gets only the focus, so its Click doesn't run a second
      // time.
      if (!r->Checked()) m_dialog.UserInput([r] { r->Click(); });
      return true;
    }
    // The key counts as used even when no other button could take it; otherwise Qt's own arrow
    // handling would move the focus.
    return true;
  }

  Model& m_model;
  Button* m_widget;
};

using CheckBoxBinding = ToggleBinding<vcl::TCheckBox, QCheckBox>;
using RadioBinding = ToggleBinding<vcl::TRadioButton, RadioWidget>;

class BitBtnBinding : public Binding {
 public:
  BitBtnBinding(vcl::TBitBtn& b, QWidget* parent, DialogWindow& d) : Binding(b, d), m_button(b) {
    m_widget = new QPushButton(parent);
    // An auto-default button would answer Enter itself when focused; the default button is the
    // model's choice.
    m_widget->setAutoDefault(false);
    if (b.Kind == vcl::TBitBtnKind::bkOK) {
      m_widget->setIcon(CheckMark());
      m_widget->setIconSize(QSize(18, 18));
    }
    QObject::connect(m_widget, &QAbstractButton::clicked, m_widget, [this] { Press(); });
  }
  QWidget* Widget() override { return m_widget; }
  bool IsDefaultButton() const override { return m_button.Default; }
  // A mouse click and the dialog's PressDefault both come through here, so both obey the same
  // UserInput checks.
  void Press() override {
    m_dialog.UserInput([this] { m_button.Click(); });
  }

 protected:
  void SyncContent() override {
    std::string caption = m_button.Caption();
    // Only the shown text is filled in; the model's caption stays empty.
    if (caption.empty() && m_button.Kind == vcl::TBitBtnKind::bkOK) caption = "OK";
    m_widget->setText(Text(caption));
    m_widget->setDefault(m_button.Default);
    SetTextColor(m_widget, m_button.Font().Color);
  }

 private:
  vcl::TBitBtn& m_button;
  QPushButton* m_widget;
};

class ListBoxBinding : public Binding {
 public:
  ListBoxBinding(vcl::TCustomListBox& l, QWidget* parent, DialogWindow& d) : Binding(l, d), m_list(l) {
    m_widget = new ListWidget(parent);
    m_widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // All rows get the same height in SyncContent, so Qt needs to measure only one of them.
    m_widget->setUniformItemSizes(true);
    m_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_widget->setFrameShape(QFrame::Box);
    // Also comes when the keyboard moves the current row. The rebuild in SyncContent changes the
    // row too, but then the dialog has blocked this widget's signals.
    QObject::connect(m_widget, &QListWidget::currentRowChanged, m_widget, [this](int row) {
      m_dialog.UserInput([this, row] { m_list.SetItemIndex(row); });
    });
    QObject::connect(m_widget, &QListWidget::itemDoubleClicked, m_widget, [this](QListWidgetItem* item) {
      OpenLater(m_widget->row(item));
    });
    m_widget->on_enter = [this] { OpenLater(m_widget->currentRow()); };
  }
  QWidget* Widget() override { return m_widget; }

 protected:
  void SyncContent() override {
    // The rows are rebuilt only when texts or height differ from the last copy, so an ordinary
    // sync keeps the scroll position.
    if (m_items != m_list.Items() || m_item_height != m_list.ItemHeight) {
      m_items = m_list.Items();
      m_item_height = m_list.ItemHeight;
      m_widget->clear();
      for (const std::string& s : m_items) {
        auto* item = new QListWidgetItem(Text(s), m_widget);
        item->setSizeHint(QSize(0, std::max(1, m_item_height)));
      }
    }
    // Has to follow the rebuild, since clear() drops the current row.
    if (m_widget->currentRow() != m_list.ItemIndex()) m_widget->setCurrentRow(m_list.ItemIndex());
  }

 private:
  // Opening rebuilds the list it came from: after Qt is done with it.
  void OpenLater(int row) {
    // An Enter with no current row gives -1 and is dropped here.
    if (row < 0) return;
    m_dialog.UserInputLater([this, row] {
      // Checked again when the call runs, since the list may have become shorter in the meantime.
      // The row number is kept and not the item, which a rebuild would have deleted.
      if (row < int(m_list.Items().size())) m_list.Open(row);
    });
  }

  vcl::TCustomListBox& m_list;
  ListWidget* m_widget;
  std::vector<std::string> m_items;
  // Differs from an ordinary height, so that the first sync sets the row heights.
  int m_item_height = -1;
};

class ComboBinding : public Binding {
 public:
  ComboBinding(vcl::TCustomComboBox& c, QWidget* parent, DialogWindow& d) : Binding(c, d), m_combo(c) {
    m_widget = new QComboBox(parent);
    m_widget->setEditable(false);
    // Made now, so that its list's scroll bar is found for the context
    // menu rule below.
    m_widget->view();
    // activated comes only from the user's choice, also when the same entry is chosen again, and
    // not from setCurrentIndex in SyncContent. The choice is queued so that Qt has finished with
    // the popup before the model can change the entries.
    QObject::connect(m_widget, &QComboBox::activated, m_widget, [this](int i) {
      m_dialog.UserInputLater([this, i] {
        if (i >= 0 && i < int(m_combo.Items().size())) m_combo.Choose(i);
      });
    });
  }
  QWidget* Widget() override { return m_widget; }

 protected:
  void SyncContent() override {
    if (m_items != m_combo.Items()) {
      m_items = m_combo.Items();
      m_widget->clear();
      for (const std::string& s : m_items) m_widget->addItem(Text(s));
    }
    // Needed after a rebuild as well: adding the first entry to an empty combo box makes Qt select
    // it, so with ItemIndex at -1 the index has to go back from 0 to -1.
    if (m_widget->currentIndex() != m_combo.ItemIndex()) m_widget->setCurrentIndex(m_combo.ItemIndex());
  }

 private:
  vcl::TCustomComboBox& m_combo;
  QComboBox* m_widget;
  std::vector<std::string> m_items;
};

// A number with arrow buttons; every key goes to the model.
class SpinBinding : public Binding, public QObject {
 public:
  SpinBinding(vcl::TSpinEdit& s, QWidget* parent, DialogWindow& d) : Binding(s, d), m_spin(s) {
    m_widget = new QWidget(parent);
    m_edit = new QLineEdit(m_widget);
    m_edit->setDragEnabled(false);
    m_edit->setAcceptDrops(false);
    // Composed text would bypass the editor's rules.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter sees the editor's events before QLineEdit does; this is how text changes are kept
    // in the model's hands. Being a QObject is what lets the binding act as a filter.
    m_edit->installEventFilter(this);
    m_up = new QToolButton(m_widget);
    m_down = new QToolButton(m_widget);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
      // A held arrow repeats clicked, and each repeat is one step of the model. Without focus of
      // their own the arrows leave it in the editor, so a click on them doesn't cause FocusLost.
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(m_up, &QToolButton::clicked, m_widget,
                     [this] { m_dialog.UserInput([this] { m_spin.UpClick(); }); });
    QObject::connect(m_down, &QToolButton::clicked, m_widget,
                     [this] { m_dialog.UserInput([this] { m_spin.DownClick(); }); });
  }
  QWidget* Widget() override { return m_widget; }
  QWidget* FocusTarget() { return m_edit; }
  void CancelPress() override {
    // Letting the button up also stops its auto-repeat, which would otherwise go on stepping.
    m_up->setDown(false);
    m_down->setDown(false);
  }

 protected:
  void SyncContent() override {
    int w = m_widget->width(), h = m_widget->height();
    // The arrows take 15 pixels but at most half the width: 60 leaves 45 for the editor, 20 is
    // split into 10 and 10. With an odd height such as 21 the lower arrow gets the extra pixel, 10
    // and 11.
    int bw = std::min(15, std::max(0, w / 2));
    m_edit->setGeometry(0, 0, w - bw, h);
    m_up->setGeometry(w - bw, 0, bw, h / 2);
    m_down->setGeometry(w - bw, h / 2, bw, h - h / 2);
    QString t = Text(m_spin.Text());
    // setText moves the caret to the end and drops the selection, so it runs only on a real
    // change, and the caret is put back, cut to the new length.
    if (m_edit->text() != t) {
      int caret = m_edit->cursorPosition();
      m_edit->setText(t);
      m_edit->setCursorPosition(std::min<int>(caret, int(t.size())));
    }
    m_edit->setFont(m_widget->font());
    // Binding::Sync gives the focus policy to the outer widget alone, and Qt doesn't hand that
    // down to children. It has been set by the time SyncContent runs.
    m_edit->setFocusPolicy(m_widget->focusPolicy());
    if (m_widget->testAttribute(Qt::WA_SetCursor)) m_edit->setCursor(m_widget->cursor());
    else m_edit->unsetCursor();
    SetTextColor(m_edit, m_spin.Font().Color);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != m_edit) return false;
    switch (e->type()) {
      case QEvent::FocusOut:
        m_dialog.UserInput([this] { m_spin.FocusLost(); });
        // False lets QLineEdit handle the loss of focus too, for example to stop its caret
        // blinking.
        return false;
      case QEvent::KeyPress:
        return Key(*static_cast<QKeyEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The middle button pastes the selection: the platform had no
        // such paste.
        return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }

 private:
  std::size_t Caret() const { return std::size_t(std::max(0, m_edit->cursorPosition())); }

  void Refuse() { QApplication::beep(); }

  // True when the key was taken here.
  bool Key(QKeyEvent& k) {
    // Text is changed only by way of the model and comes back through SyncContent; keys that
    // merely move the caret, or belong to the dialog, are left to Qt.
    switch (k.key()) {
      case Qt::Key_Up:
        m_dialog.UserInput([this] { m_spin.UpClick(); });
        return true;
      case Qt::Key_Down:
        m_dialog.UserInput([this] { m_spin.DownClick(); });
        return true;
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        return false;
      case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
      case Qt::Key_Escape:
        // Let through so that Tab still moves the focus and Enter and Escape can reach DialogView.
        return false;
      default: break;
    }
    bool cut = k.matches(QKeySequence::Cut), paste = k.matches(QKeySequence::Paste);
    if (cut || paste) {
      if (!m_spin.EditorEnabled) {
        Refuse();
        return true;
      }
      // Through the editor's own rules, a character at a time.
      if (cut && m_edit->hasSelectedText()) {
        // The clipboard is filled first, because the deletion's sync replaces the text and with it
        // the selection.
        QGuiApplication::clipboard()->setText(m_edit->selectedText());
        DeleteSelection();
      }
      if (paste) TypeText(QGuiApplication::clipboard()->text());
      return true;
    }
    if (k.key() == Qt::Key_Delete) {
      if (m_edit->hasSelectedText()) {
        DeleteSelection();
      } else {
        // Read before the deletion, whose sync may move the caret.
        std::size_t at = Caret();
        m_dialog.UserInput([&] { m_spin.DeleteAt(at); });
        m_edit->setCursorPosition(int(at));
      }
      return true;
    }
    if (k.key() == Qt::Key_Backspace) {
      if (!m_spin.EditorEnabled) {
        Refuse();
        return true;
      }
      std::size_t caret = Caret();
      if (caret > 0) {
        m_dialog.UserInput([&] { m_spin.DeleteAt(caret - 1); });
        // The sync alone would leave the caret one too far right. With "1234" and the caret at 3,
        // removing index 2 gives "124" and the caret stays at 3; it belongs at 2.
        m_edit->setCursorPosition(int(caret - 1));
      }
      return true;
    }
    // Other Ctrl and Alt combinations are used up without effect, since QLineEdit's editing
    // shortcuts would change the shown text behind the model's back.
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return true;
    TypeText(k.text());
    return true;
  }

  void DeleteSelection() {
    // Start and length are read before UserInput, as its sync can drop the selection.
    std::size_t at = std::size_t(m_edit->selectionStart());
    std::size_t n = std::size_t(m_edit->selectedText().toStdString().size());
    m_dialog.UserInput([&] {
      // The index stays the same because the characters behind it move up after each deletion. The
      // whole loop is one user action with one sync at its end.
      for (std::size_t i = 0; i < n; ++i) m_spin.DeleteAt(at);
    });
    m_edit->setCursorPosition(int(at));
  }

  void TypeText(const QString& text) {
    // Keys without text, such as Shift alone, stop here, before they could delete the selection.
    if (text.isEmpty()) return;
    std::string bytes = text.toStdString();
    if (m_edit->hasSelectedText()) DeleteSelection();
    std::size_t caret = Caret();
    bool refused = false;
    m_dialog.UserInput([&] {
      for (char c : bytes) {
        // Control characters, such as a pasted line break, are skipped without a beep. The cast
        // keeps bytes from 0x80 up from counting as negative and being skipped with them.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        // The caret moves on only for accepted characters. If the model refuses the letter in a
        // pasted "1a2", the 2 goes right behind the 1 and the caret ends two further on.
        if (m_spin.TypeChar(c, caret)) ++caret;
        else refused = true;
      }
    });
    m_edit->setCursorPosition(int(caret));
    // One beep for the whole text, however many characters were refused.
    if (refused) Refuse();
  }

  vcl::TSpinEdit& m_spin;
  QWidget* m_widget;
  QLineEdit* m_edit;
  QToolButton* m_up;
  QToolButton* m_down;
};

}  // namespace

QFont FontOf(const vcl::TFont& f) {
  // Arial, MS Sans Serif and System all have their metric match here.
  QFont q(QStringLiteral("Liberation Sans"));
  q.setStyleHint(QFont::SansSerif);
  // The sign of Height is ignored, so -11 and 11 both give 11 pixels. Zero becomes 1, since Qt
  // rejects a pixel size that isn't positive.
  q.setPixelSize(std::max(1, std::abs(f.Height)));
  q.setBold(f.Bold);
  return q;
}

// Place and font are set before SyncContent because contents are measured against them, as
// LabelBinding does. Visibility comes last, so a widget that appears has its contents already.
void Binding::Sync() {
  QWidget* w = Widget();
  QRect r(m_control.Left(), m_control.Top(), m_control.Width(), m_control.Height());
  // Takes the parent widget's present size, so the parent must have been synced first;
  // DialogWindow keeps its bindings in that order.
  if (m_control.Align() == vcl::TAlign::alClient && w->parentWidget()) r = w->parentWidget()->rect();
  if (w->geometry() != r) w->setGeometry(r);
  QFont f = FontOf(m_control.Font());
  if (w->font() != f) w->setFont(f);
  SetBackground(w, m_control.Color());
  if (m_control.Cursor() == 0) w->unsetCursor();
  else w->setCursor(CursorOf(m_control.Cursor()));
  // Inside a disabled parent a control keeps its looks but takes no input.
  bool parents_enabled = !m_control.Parent() || m_control.Parent()->EffectivelyEnabled();
  bool takes_input = parents_enabled && (IsContainer() || m_control.Enabled());
  // Disabling a container in Qt would disable and grey its children as well, so it stays enabled
  // and only the mouse attribute below shuts it off.
  if (!IsContainer()) w->setEnabled(m_control.Enabled());
  // This attribute covers the widget's children too, which is how a disabled container stops
  // clicks on controls that still look enabled.
  w->setAttribute(Qt::WA_TransparentForMouseEvents, !(parents_enabled && m_control.Enabled()));
  Qt::FocusPolicy focus = Qt::NoFocus;
  // Without a tab stop a control can still get the focus by a click, but Tab passes it by.
  if (!IsContainer() && takes_input) focus = m_control.TabStop() ? Qt::StrongFocus : Qt::ClickFocus;
  if (dynamic_cast<vcl::TLabel*>(&m_control)) focus = Qt::NoFocus;
  w->setFocusPolicy(focus);
  // A control that was shut off while it had the focus would otherwise go on getting keys.
  if (!takes_input && w->hasFocus()) w->clearFocus();
  SyncContent();
  // Asks whether the widget would show if its parent did. isVisible() would say false for every
  // widget as long as the dialog itself is hidden.
  if (w->isVisibleTo(w->parentWidget()) != m_control.Visible()) w->setVisible(m_control.Visible());
}

namespace {
// The first match wins, so a class derived from another one in this list has to be tested before
// it. Controls that match nothing get no widget.
std::unique_ptr<Binding> Make(vcl::TControl& c, QWidget* parent, DialogWindow& d) {
  if (auto* x = dynamic_cast<vcl::TLabel*>(&c)) return std::make_unique<LabelBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TPanel*>(&c)) return std::make_unique<PanelBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TGroupBox*>(&c)) return std::make_unique<GroupBoxBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TScrollBar*>(&c)) return std::make_unique<ScrollBarBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TCheckBox*>(&c)) return std::make_unique<CheckBoxBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TRadioButton*>(&c)) return std::make_unique<RadioBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TBitBtn*>(&c)) return std::make_unique<BitBtnBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TCustomListBox*>(&c)) return std::make_unique<ListBoxBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TCustomComboBox*>(&c)) return std::make_unique<ComboBinding>(*x, parent, d);
  if (auto* x = dynamic_cast<vcl::TSpinEdit*>(&c)) return std::make_unique<SpinBinding>(*x, parent, d);
  return nullptr;
}
}  // namespace

std::unique_ptr<Binding> MakeBinding(vcl::TControl& c, QWidget* parent, DialogWindow& d) {
  std::unique_ptr<Binding> b = Make(c, parent, d);
  if (!b) return b;
  // The platform's controls had no context menus (a scroll bar's would
  // even write the key).
  QWidget* w = b->Widget();
  w->setContextMenuPolicy(Qt::PreventContextMenu);
  // findChildren goes down all levels and so reaches list scroll bars and the spin editor. It sees
  // only what the binding's constructor has made; a child created later would keep its menu.
  for (QWidget* child : w->findChildren<QWidget*>()) child->setContextMenuPolicy(Qt::PreventContextMenu);
  return b;
}

}  // namespace backend::qt
