/*
 * Applies stored properties and user actions to the control models and keeps an open form's
 * widgets in step. A setter with an event stores the new state, calls Changed, which climbs the
 * owner chain to the form and syncs its peer, and only then fires the event, so a handler sees
 * finished state. Clicks and scrolls from the user pass through UserAction. Each SetProperty takes
 * the names it knows and passes the rest to its base class, until TComponent rejects what is left.
 */
#include "platform/vcl/controls.h"

#include <algorithm>

#include "platform/vcl/forms.h"

namespace vcl {

namespace {
TPanelBevel BevelFrom(const PropertyDesc& p) {
  const std::string& v = AsIdent(p);
  if (v == "bvNone") return TPanelBevel::bvNone;
  if (v == "bvLowered") return TPanelBevel::bvLowered;
  if (v == "bvRaised") return TPanelBevel::bvRaised;
  throw win::EReadError("Invalid property value for " + p.name);
}

TColor ColorFrom(const PropertyDesc& p) {
  // A color is stored either as a plain number or as one of the identifiers below; another kind of
  // value fails in AsIdent.
  if (std::holds_alternative<std::int64_t>(p.value)) return TColor(AsInt(p));
  const std::string& v = AsIdent(p);
  if (v == "clBlack") return clBlack;
  if (v == "clWhite") return clWhite;
  if (v == "clRed") return clRed;
  if (v == "clSilver") return clSilver;
  if (v == "clWindowText") return clWindowText;
  if (v == "clBtnFace") return clBtnFace;
  if (v == "clWindow") return clWindow;
  throw win::EReadError("Invalid property value for " + p.name);
}
}  // namespace

// While Application is null the action runs bare, and its exceptions reach the caller.
void UserAction(const std::function<void()>& action) {
  if (Application) Application->Guard(action);
  else action();
}

// --- TControl ---

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The parent only lists the control through a plain pointer; the owner is what frees it. The old
// parent lets go before the new one takes it, so a move does not leave the control in two lists.
void TControl::SetParent(TWinControl* parent) {
  if (m_parent == parent) return;
  if (m_parent) m_parent->RemoveControl(this);
  m_parent = parent;
  if (m_parent) m_parent->InsertControl(this);
}

// The single-value setters such as SetLeft all come through here, so an override of this method
// sees them too.
void TControl::SetBounds(int left, int top, int width, int height) {
  m_left = left;
  m_top = top;
  m_width = width;
  m_height = height;
  Changed();
}

// The walk starts at the control itself. Disabling a panel therefore blocks everything inside it,
// while each child keeps its own flag for when the panel is enabled again.
bool TControl::EffectivelyEnabled() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

void TControl::Changed() {
  // The widgets of a shown dialog follow their models.
  for (TComponent* o = this; o; o = o->Owner()) {
    if (auto* form = dynamic_cast<TForm*>(o)) {
      // A form without a peer has nothing to sync. The walk ends at the nearest form either way.
      if (form->Peer()) form->Peer()->Sync();
      return;
    }
  }
}

void TControl::SetProperty(const PropertyDesc& p, TForm& root) {
  const std::string& n = p.name;
  // Stored values go straight into the fields, past SetBounds and Changed, so they neither sync
  // widgets nor reach an override of SetBounds.
  if (n == "Left") m_left = int(AsInt(p));
  else if (n == "Top") m_top = int(AsInt(p));
  else if (n == "Width") m_width = int(AsInt(p));
  else if (n == "Height") m_height = int(AsInt(p));
  else if (n == "Visible") m_visible = AsBool(p);
  else if (n == "Enabled") m_enabled = AsBool(p);
  else if (n == "Caption") m_caption = AsString(p);
  else if (n == "Color") m_color = ColorFrom(p);
  else if (n == "TabOrder") m_tab_order = int(AsInt(p));
  else if (n == "TabStop") m_tab_stop = AsBool(p);
  else if (n == "Cursor") m_cursor = int(AsInt(p));
  else if (n == "Font.Name") m_font.Name = AsString(p);
  else if (n == "Font.Height") m_font.Height = int(AsInt(p));
  else if (n == "Font.Bold") m_font.Bold = AsBool(p);
  else if (n == "Font.Color") m_font.Color = ColorFrom(p);
  else if (n == "Align") {
    const std::string& v = AsIdent(p);
    if (v == "alClient") m_align = TAlign::alClient;
    else if (v == "alNone") m_align = TAlign::alNone;
    else UnknownProperty(p);
  } else if (n == "OnClick") root.BindEvent(OnClick, p);
  else TComponent::SetProperty(p, root);
}

// --- TWinControl ---

void TWinControl::InsertControl(TControl* c) { m_controls.push_back(c); }

void TWinControl::RemoveControl(TControl* c) {
  // std::remove shifts the kept pointers forward and erase cuts the tail; a control that is not
  // listed changes nothing.
  m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), c), m_controls.end());
}

// --- TLabel ---

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

void TLabel::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "AutoSize") AutoSize = AsBool(p);
  else if (p.name == "Alignment") {
    const std::string& v = AsIdent(p);
    if (v == "taLeftJustify") Alignment = TAlignment::taLeftJustify;
    else if (v == "taCenter") Alignment = TAlignment::taCenter;
    else if (v == "taRightJustify") Alignment = TAlignment::taRightJustify;
    else UnknownProperty(p);
  }
  else TControl::SetProperty(p, root);
}

// --- TPanel ---

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

void TPanel::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "BevelInner") BevelInner = BevelFrom(p);
  else if (p.name == "BevelOuter") BevelOuter = BevelFrom(p);
  else TWinControl::SetProperty(p, root);
}

// --- TScrollBar ---

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TScrollBar::SetPosition(int value) {
  // std::clamp needs an upper bound no lower than the lower one, hence the inner max. With Min 10
  // and Max 5, every value becomes 10.
  int v = std::clamp(value, m_min, std::max(m_min, m_max));
  // A handler that sets the present position again stops here instead of firing OnChange anew.
  if (v == m_position) return;
  m_position = v;
  Changed();
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
  UserAction([&] { ScrollBy(code, pos); });
}

void TScrollBar::ScrollBy(TScrollCode code, int pos) {
  switch (code) {
    // Steps may overshoot, since SetPosition clamps them. With Min 0, Position 3 and LargeChange
    // 10, page up asks for -7 and lands on 0; a second page up changes nothing and fires no event.
    case TScrollCode::scLineUp: SetPosition(m_position - m_small); break;
    case TScrollCode::scLineDown: SetPosition(m_position + m_small); break;
    case TScrollCode::scPageUp: SetPosition(m_position - m_large); break;
    case TScrollCode::scPageDown: SetPosition(m_position + m_large); break;
    case TScrollCode::scTrack: SetPosition(pos); break;
    case TScrollCode::scTop: SetPosition(m_min); break;
    case TScrollCode::scBottom: SetPosition(m_max); break;
  }
}

// Position is clamped to the range applied so far, so a description must give Min and Max first:
// under the default 0 to 100, Position 300 becomes 100 even if Max 500 follows. Kind must be an
// identifier but is not kept.
void TScrollBar::SetProperty(const PropertyDesc& p, TForm& root) {
  const std::string& n = p.name;
  if (n == "Min") m_min = int(AsInt(p));
  else if (n == "Max") m_max = int(AsInt(p));
  else if (n == "Position") SetPosition(int(AsInt(p)));
  else if (n == "LargeChange") m_large = int(AsInt(p));
  else if (n == "SmallChange") m_small = int(AsInt(p));
  else if (n == "Kind") (void)AsIdent(p);
  else if (n == "OnChange") root.BindEvent(OnChange, p);
  else TWinControl::SetProperty(p, root);
}

// --- TCheckBox ---

void TCheckBox::SetChecked(bool v) {
  if (v == m_checked) return;
  m_checked = v;
  Changed();
  if (OnClick) OnClick(this);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TCheckBox::Click() {
  UserAction([&] { SetChecked(!m_checked); });
}

void TCheckBox::SetProperty(const PropertyDesc& p, TForm& root) {
  // This runs the full setter, so an OnClick bound earlier in the description fires during the
  // load.
  if (p.name == "Checked") SetChecked(AsBool(p));
  else TWinControl::SetProperty(p, root);
}

// --- TRadioButton ---

void TRadioButton::SetChecked(bool v) {
  if (v == m_checked) return;
  m_checked = v;
  // The tab stop follows the checked state, so Tab reaches the group at its checked button; the
  // loop below takes the stop from the others.
  SetTabStop(v);
  if (v && Parent()) {
    // The group is every radio button directly under the same parent; the cast skips other
    // controls. A button that has no parent yet is checked without touching any other.
    for (TControl* c : Parent()->Controls()) {
      auto* other = dynamic_cast<TRadioButton*>(c);
      if (other && other != this && other->m_checked) {
        // The field is written directly because the sibling needs no event; its SetTabStop call
        // reports the change to the widgets.
        other->m_checked = false;
        other->SetTabStop(false);
      }
    }
  }
  Changed();
  if (v && OnClick) OnClick(this);
}

void TRadioButton::Click() {
  UserAction([&] {
    // Clicking a checked button does nothing, so the user can leave it only by choosing a sibling.
    if (!m_checked) SetChecked(true);
  });
}

void TRadioButton::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "Checked") SetChecked(AsBool(p));
  else TWinControl::SetProperty(p, root);
}

// --- TBitBtn ---

TBitBtn::TBitBtn(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TBitBtn::Click() {
  // The handler runs before ModalResult is read, so one that sets it to mrNone leaves the form's
  // result alone.
  if (OnClick) UserAction([&] { OnClick(this); });
  if (ModalResult == TModalResult::mrNone) return;
  // The search follows owners, not parents, and hands the result to the nearest form.
  for (TComponent* o = Owner(); o; o = o->Owner()) {
    if (auto* form = dynamic_cast<TForm*>(o)) {
      form->SetModalResult(ModalResult);
      return;
    }
  }
}

void TBitBtn::SetProperty(const PropertyDesc& p, TForm& root) {
  const std::string& n = p.name;
  if (n == "Kind") {
    const std::string& v = AsIdent(p);
    if (v == "bkOK") {
      Kind = TBitBtnKind::bkOK;
      Default = true;
      ModalResult = TModalResult::mrOk;
      // The standard caption fills in only when none has been applied yet; a Caption that comes
      // later in the description still replaces it.
      if (Caption().empty()) SetCaption("OK");
    } else if (v == "bkCustom") {
      Kind = TBitBtnKind::bkCustom;
    } else {
      UnknownProperty(p);
    }
  } else if (n == "Margin" || n == "Spacing") {
    (void)AsInt(p);
  } else {
    TWinControl::SetProperty(p, root);
  }
}

// --- TCustomListBox ---

void TCustomListBox::SetItemIndex(int i) {
  // An index outside the list means no selection: with 3 items, both 3 and -5 become -1.
  if (i < -1 || i >= int(m_items.size())) i = -1;
  if (i == m_item_index) return;
  m_item_index = i;
  Changed();
}

void TCustomListBox::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "ItemHeight") ItemHeight = int(AsInt(p));
  else TWinControl::SetProperty(p, root);
}

}  // namespace vcl
