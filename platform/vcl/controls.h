#pragma once
// Controls: places, captions, fonts, enabled state and events, as models
// that a backend's widgets follow. Setting a value fires the same events
// whether code or the user made the change.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/classes.h"
#include "platform/vcl/graphics.h"

namespace vcl {

using Word = std::uint16_t;
using TShiftState = unsigned;  // backend::ShiftBits
enum class TMouseButton { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

using TKeyEvent = std::function<void(TObject* sender, Word& key, TShiftState shift)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

enum class TAlign { alNone, alClient };

class TWinControl;

// Runs what a user's action on a control sets off; a failure goes to the
// application's error box, as for any event handler.
void UserAction(const std::function<void()>& action);

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);

  TWinControl* Parent() const { return m_parent; }
  void SetParent(TWinControl* parent);

  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  virtual void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
  void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
  void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
  void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }

  bool Visible() const { return m_visible; }
  void SetVisible(bool v) { m_visible = v; Changed(); }
  bool Enabled() const { return m_enabled; }
  virtual void SetEnabled(bool v) { m_enabled = v; Changed(); }
  // Enabled here and in every parent: the control takes input.
  bool EffectivelyEnabled() const;
  const std::string& Caption() const { return m_caption; }
  void SetCaption(std::string c) { m_caption = std::move(c); Changed(); }
  TFont& Font() { return m_font; }
  const TFont& Font() const { return m_font; }
  TColor Color() const { return m_color; }
  int TabOrder() const { return m_tab_order; }
  bool TabStop() const { return m_tab_stop; }
  void SetTabStop(bool v) { m_tab_stop = v; Changed(); }
  TAlign Align() const { return m_align; }
  int Cursor() const { return m_cursor; }

  TNotifyEvent OnClick;

  void SetProperty(const PropertyDesc& p, TForm& root) override;
  // Something a widget shows changed.
  void Changed();

 protected:
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;

 private:
  TWinControl* m_parent = nullptr;
  bool m_visible = true;
  bool m_enabled = true;
  std::string m_caption;
  TFont m_font;
  TColor m_color = clBtnFace;
  int m_tab_order = -1;
  bool m_tab_stop = false;
  TAlign m_align = TAlign::alNone;
  int m_cursor = 0;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  const std::vector<TControl*>& Controls() const { return m_controls; }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);

 private:
  std::vector<TControl*> m_controls;
};

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  bool AutoSize = true;
  // Where the caption stands within the label's place.
  TAlignment Alignment = TAlignment::taLeftJustify;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
};

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  TPanelBevel BevelInner = TPanelBevel::bvNone;
  TPanelBevel BevelOuter = TPanelBevel::bvRaised;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
};

class TGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

enum class TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scTrack, scTop, scBottom };

class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* owner);
  int Min() const { return m_min; }
  int Max() const { return m_max; }
  int Position() const { return m_position; }
  int LargeChange() const { return m_large; }
  int SmallChange() const { return m_small; }
  // Clamped into Min..Max; OnChange fires only on an actual change.
  void SetPosition(int value);
  // A user's scroll action (line, page, drag to pos, ends).
  void Scroll(TScrollCode code, int pos = 0);
  TNotifyEvent OnChange;
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 private:
  void ScrollBy(TScrollCode code, int pos);
  int m_min = 0, m_max = 100, m_position = 0, m_large = 1, m_small = 1;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  bool Checked() const { return m_checked; }
  // Toggling fires OnClick; setting the present state does nothing.
  void SetChecked(bool v);
  void Click();  // the user's click
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 private:
  bool m_checked = false;
};

class TRadioButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  bool Checked() const { return m_checked; }
  // True unchecks the siblings silently, then fires OnClick; False is silent.
  void SetChecked(bool v);
  void Click();  // the user's click: checks an unchecked button
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 private:
  bool m_checked = false;
};

enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
enum class TBitBtnKind { bkCustom, bkOK };

class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* owner);
  TBitBtnKind Kind = TBitBtnKind::bkCustom;
  bool Default = false;
  TModalResult ModalResult = TModalResult::mrNone;
  // Click of the user or Enter as the default button.
  void Click();
  void SetProperty(const PropertyDesc& p, TForm& root) override;
};

// A list of texts with a selected item (folder and file lists).
class TCustomListBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const std::vector<std::string>& Items() const { return m_items; }
  int ItemIndex() const { return m_item_index; }
  virtual void SetItemIndex(int i);
  int ItemHeight = 16;
  // The user opened an item (double click, Enter).
  virtual void Open(int /*index*/) {}
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 protected:
  std::vector<std::string> m_items;
  int m_item_index = -1;
};

// A drop-down list (the drive box).
class TCustomComboBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const std::vector<std::string>& Items() const { return m_items; }
  int ItemIndex() const { return m_item_index; }
  // The user chose an item.
  virtual void Choose(int /*index*/) {}

 protected:
  std::vector<std::string> m_items;
  int m_item_index = -1;
};

}  // namespace vcl
