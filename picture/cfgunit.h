#pragma once
// The picture saver's configuration dialog: speed, trails, picture folder
// and drive, change delay, centre or move. Every control writes its key
// the moment it changes.
#include "platform/vcl/controls.h"
#include "platform/vcl/filectrl.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/spin.h"

namespace torveka {

using vcl::TObject;

class Tconfig : public vcl::TForm {
 public:
  explicit Tconfig(vcl::TComponent* owner);

  vcl::TPanel* Panel1 = nullptr;
  vcl::TBitBtn* OKButton = nullptr;
  vcl::TLabel* Title = nullptr;
  vcl::TGroupBox* GroupBox1 = nullptr;
  vcl::TGroupBox* Moveops = nullptr;  // the speed group, enabled while Move is chosen
  vcl::TLabel* Label1 = nullptr;
  vcl::TScrollBar* speedscroll = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TGroupBox* GroupBox3 = nullptr;
  vcl::TDirectoryListBox* curdir = nullptr;
  vcl::TDriveComboBox* curdrive = nullptr;
  vcl::TGroupBox* GroupBox4 = nullptr;
  vcl::TFileListBox* Pictures = nullptr;
  vcl::TSpinEdit* chgdelay = nullptr;
  vcl::TCheckBox* Trail = nullptr;
  vcl::TLabel* Label3 = nullptr;
  vcl::TLabel* Label4 = nullptr;
  vcl::TGroupBox* GroupBox5 = nullptr;
  vcl::TRadioButton* Center = nullptr;
  vcl::TRadioButton* Move = nullptr;

  void speedscrollChange(TObject* sender);
  // Loads the stored settings into the controls; the controls' own
  // handlers write back what a control changed or clamped.
  void FormActivate(TObject* sender);
  void TrailClick(TObject* sender);
  void curdirChange(TObject* sender);
  void chgdelayChange(TObject* sender);
  // Both store the state of Move and make the speed group follow it.
  void MoveClick(TObject* sender);
  void CenterClick(TObject* sender);

 private:
  static vcl::FormDesc Description();
  void StoreMotion();
};

// The program's configuration form, once created.
extern Tconfig* config;

}  // namespace torveka
