#pragma once
// The spin edit: a number stepped with arrow buttons.
#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

class TSpinEdit : public TWinControl {
 public:
  explicit TSpinEdit(TComponent* owner);
  int MinValue = 0;
  int MaxValue = 100;
  int Increment = 1;
  bool EditorEnabled = true;
  // The number shown, or MinValue when the text is no number; not clamped.
  int Value() const;
  // Clamped into MinValue..MaxValue (when they differ), shown in decimal.
  void SetValue(int v);
  const std::string& Text() const { return m_text; }
  // OnChange fires whenever the shown text changes, and only then.
  void SetText(std::string text);
  // User actions: the arrow buttons (and Up/Down keys), the Delete key at
  // a caret position, typed characters (refused without EditorEnabled),
  // and the loss of focus, which sets a number outside the range back.
  void UpClick();
  void DownClick();
  void DeleteAt(std::size_t caret);
  bool TypeChar(char c, std::size_t caret);
  void FocusLost();
  TNotifyEvent OnChange;
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 private:
  std::string m_text = "0";
};

}  // namespace vcl
