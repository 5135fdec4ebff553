/*
 * Keeps a number as editable text and steps it within a range. The text is the only copy of the
 * number: stepping parses it, adds the increment, clamps the sum and writes it back in decimal.
 * Typing and deleting edit the text directly, so it may lie outside the range until the focus
 * leaves. These paths all end in SetText, which drops a text equal to the current one before it
 * notifies.
 */
#include "platform/vcl/spin.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/forms.h"
#include "platform/vcl/inifiles.h"

namespace vcl {

namespace {

bool IsDigitOrSign(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

struct Registration {
  Registration() {
    RegisterClass("TSpinEdit", [](TComponent* o) { return std::make_unique<TSpinEdit>(o); });
  }
} registration;

}  // namespace

TSpinEdit::TSpinEdit(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

int TSpinEdit::Value() const {
  std::int32_t v = 0;
  if (!StrToIntStrict(m_text, v)) return MinValue;
  return v;
}

void TSpinEdit::SetValue(int v) {
  // Equal limits mean no limit. Reversed limits are put in order first, since std::clamp needs the
  // lower bound before the upper one.
  if (MinValue != MaxValue) v = std::clamp(v, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
  SetText(std::to_string(v));
}

void TSpinEdit::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  Changed();
  if (OnChange) OnChange(this);
}

// A step past the ends of int stays at the end; the range clamps it anyway.
static int Step(int value, int by) {
  // Summed in 64 bits, because INT32_MAX + 1 would overflow an int before it could be clamped.
  std::int64_t r = std::int64_t{value} + by;
  return int(std::clamp<std::int64_t>(r, std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}));
}

void TSpinEdit::UpClick() {
  UserAction([&] { SetValue(Step(Value(), Increment)); });
}

void TSpinEdit::DownClick() {
  UserAction([&] { SetValue(Step(Value(), -Increment)); });
}

void TSpinEdit::DeleteAt(std::size_t caret) {
  UserAction([&] {
    if (caret >= m_text.size()) return;
    std::string text = m_text;
    text.erase(caret, 1);
    SetText(std::move(text));
  });
}

bool TSpinEdit::TypeChar(char c, std::size_t caret) {
  // Without the editor, typing and Backspace are refused (the backend
  // beeps); only Delete, the arrows and the buttons change the number.
  if (!EditorEnabled) return false;
  caret = std::min(caret, m_text.size());
  if (c == '\b') {
    if (caret == 0) return true;
    UserAction([&] {
      std::string text = m_text;
      text.erase(caret - 1, 1);
      SetText(std::move(text));
    });
    return true;
  }
  if (!IsDigitOrSign(c)) return false;
  UserAction([&] {
    std::string text = m_text;
    text.insert(caret, 1, c);
    SetText(std::move(text));
  });
  return true;
}

void TSpinEdit::FocusLost() {
  UserAction([&] {
    int v = Value();
    int lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    // Text that is no number reads as MinValue, which lies in the range, so it stays as typed.
    if (MinValue != MaxValue && (v < lo || v > hi)) SetValue(v);
  });
}

void TSpinEdit::SetProperty(const PropertyDesc& p, TForm& root) {
  // Value is clamped by the limits held at that moment, so they have to be set before it.
  const std::string& n = p.name;
  if (n == "MinValue") MinValue = int(AsInt(p));
  else if (n == "MaxValue") MaxValue = int(AsInt(p));
  else if (n == "Increment") Increment = int(AsInt(p));
  else if (n == "EditorEnabled") EditorEnabled = AsBool(p);
  else if (n == "Value") SetValue(int(AsInt(p)));
  else if (n == "OnChange") root.BindEvent(OnChange, p);
  else TWinControl::SetProperty(p, root);
}

}  // namespace vcl
