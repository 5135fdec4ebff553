/*
 * Builds the picture saver's settings dialog and keeps it in step with the ini file. The
 * constructor ties component names to fields and handler names to methods, then loads the form
 * from Description. FormActivate copies the stored settings into the controls, and each change
 * handler writes its own control's key back. The Center and Move buttons share a single key
 * through StoreMotion, which also enables or disables the speed group. No handler waits for the OK
 * button, so closing the dialog has nothing left to save.
 */
#include "picture/cfgunit.h"

#include "frame/program.h"
#include "picture/settings.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"
#include "platform/win/checked.h"
#include "platform/win/dospath.h"

namespace torveka {

// Null until the program's callback has the application create the form.
Tconfig* config = nullptr;

using vcl::Ident;
using I = std::int64_t;

namespace {

// Shown over chgdelay, whose EditorEnabled is false: its number cannot be typed, only stepped with
// the arrows.
constexpr I kCrNoDrop = -13;

using Props = std::vector<vcl::PropertyDesc>;

Props Place(I left, I top, I width, I height) {
  return {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}};
}

// Adds Font.Bold only when asked for, so other text keeps whatever weight it would have without
// the property.
Props FontOf(const char* name, I height, bool bold = false) {
  Props p = {{"Font.Name", std::string(name)}, {"Font.Height", height}};
  if (bold) p.push_back({"Font.Bold", true});
  return p;
}

// Appends b after a and keeps both orders. The lists below rely on this to put an event binding
// behind the values it watches; swapping the operands would bind the handler first.
Props operator+(Props a, const Props& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Children follow their parents; every event binding comes after the
// value it watches, so building the dialog writes nothing.
vcl::FormDesc Tconfig::Description() {
  vcl::FormDesc d;
  d.class_name = "Tconfig";
  d.name = "config";
  d.properties = {
      {"ActiveControl", Ident{"OKButton"}},
      {"BorderStyle", Ident{"bsDialog"}},
      {"Caption", std::string("Configuration")},
      {"ClientHeight", I{239}},
      {"ClientWidth", I{496}},
      {"Font.Name", std::string("System")},
      {"Font.Height", I{13}},
      {"Position", Ident{"poScreenCenter"}},
      {"OnActivate", Ident{"FormActivate"}},
  };
  // The third text of an entry names its parent, and an empty one means the form itself, as for
  // Panel1 and OKButton. Some properties also refer to other components by name: curdir feeds the
  // Pictures list through FileList, and curdrive steers curdir through DirList. Renaming a
  // component therefore means changing its children's parent text, these references and its Field
  // line together.
  d.components = {
      {"TPanel", "Panel1", "",
       Place(0, 0, 496, 239) + Props{{"Align", Ident{"alClient"}},
                                     {"BevelInner", Ident{"bvRaised"}},
                                     {"BevelOuter", Ident{"bvLowered"}},
                                     {"TabOrder", I{0}}}},
      {"TLabel", "Title", "Panel1",
       Place(183, 4, 130, 29) + Props{{"Caption", std::string("Corvalen")}, {"Alignment", Ident{"taCenter"}}} +
           FontOf("Arial", 24, true)},
      {"TGroupBox", "GroupBox1", "Panel1", Place(296, 39, 193, 45) + Props{{"TabOrder", I{0}}}},
      {"TLabel", "Label3", "GroupBox1",
       Place(8, 18, 78, 16) + Props{{"Caption", std::string("Change every")}} + FontOf("Arial", 13)},
      {"TSpinEdit", "chgdelay", "GroupBox1",
       Place(90, 13, 41, 26) + FontOf("System", 13) +
           Props{{"Cursor", kCrNoDrop},
                 {"EditorEnabled", false},
                 {"MaxValue", I{60}},
                 {"MinValue", I{1}},
                 {"TabStop", false},
                 {"Value", I{10}},
                 {"OnChange", Ident{"chgdelayChange"}}}},
      {"TLabel", "Label4", "GroupBox1",
       Place(136, 18, 49, 16) + Props{{"Caption", std::string("seconds")}} + FontOf("Arial", 13)},
      {"TGroupBox", "Moveops", "Panel1",
       Place(296, 129, 193, 64) + Props{{"Color", Ident{"clBtnFace"}}, {"TabOrder", I{1}}}},
      {"TLabel", "Label1", "Moveops",
       Place(5, 17, 25, 14) + Props{{"Caption", std::string("Slow")}} + FontOf("Arial", 11)},
      {"TScrollBar", "speedscroll", "Moveops",
       Place(33, 16, 129, 17) + Props{{"LargeChange", I{2}},
                                      {"Max", I{10}},
                                      {"Min", I{1}},
                                      {"Position", I{5}},
                                      {"TabOrder", I{0}},
                                      {"OnChange", Ident{"speedscrollChange"}}}},
      {"TLabel", "Label2", "Moveops",
       Place(165, 17, 21, 14) + Props{{"Caption", std::string("Fast")}} + FontOf("Arial", 11)},
      {"TCheckBox", "Trail", "Moveops",
       Place(32, 40, 89, 17) + Props{{"Caption", std::string("Leave Trails")}, {"TabOrder", I{1}}} +
           FontOf("Arial", 13) + Props{{"OnClick", Ident{"TrailClick"}}}},
      {"TGroupBox", "GroupBox3", "Panel1",
       Place(8, 39, 153, 153) + Props{{"Caption", std::string("Picture Directory")}, {"TabOrder", I{2}}}},
      {"TDirectoryListBox", "curdir", "GroupBox3",
       Place(8, 19, 137, 97) + Props{{"FileList", Ident{"Pictures"}},
                                     {"ItemHeight", I{16}},
                                     {"TabOrder", I{0}},
                                     {"OnChange", Ident{"curdirChange"}}}},
      {"TDriveComboBox", "curdrive", "GroupBox3",
       Place(8, 123, 137, 22) + Props{{"DirList", Ident{"curdir"}}, {"TabOrder", I{1}}}},
      {"TGroupBox", "GroupBox4", "Panel1",
       Place(168, 40, 121, 153) + Props{{"Caption", std::string("Pictures")}, {"TabOrder", I{3}}}},
      {"TFileListBox", "Pictures", "GroupBox4",
       Place(8, 16, 105, 129) + Props{{"Enabled", false}, {"ItemHeight", I{16}}, {"Mask", std::string("*.bmp")}}},
      {"TGroupBox", "GroupBox5", "Panel1", Place(296, 84, 193, 45) + Props{{"TabOrder", I{4}}}},
      {"TRadioButton", "Center", "GroupBox5",
       Place(24, 18, 57, 17) + Props{{"Caption", std::string("Center")}, {"TabOrder", I{0}}} +
           FontOf("Arial", 13) + Props{{"Font.Color", Ident{"clBlack"}}, {"OnClick", Ident{"CenterClick"}}}},
      {"TRadioButton", "Move", "GroupBox5",
       Place(112, 18, 49, 17) +
           Props{{"Caption", std::string("Move")}, {"Checked", true}, {"TabStop", true}, {"TabOrder", I{1}}} +
           FontOf("Arial", 13) + Props{{"Font.Color", Ident{"clBlack"}}, {"OnClick", Ident{"MoveClick"}}}},
      {"TBitBtn", "OKButton", "",
       Place(422, 196, 68, 37) + FontOf("MS Sans Serif", 12, true) +
           Props{{"Font.Color", Ident{"clBlack"}},
                 {"Kind", Ident{"bkOK"}},
                 {"Margin", I{8}},
                 {"Spacing", I{-1}},
                 {"TabOrder", I{1}}}},
  };
  return d;
}

// Fields and handlers are registered before Load because the description refers to them by name. A
// new control needs a member, a Field line with the same name and an entry in Description; a new
// event also needs a Publish line.
Tconfig::Tconfig(vcl::TComponent* owner) : vcl::TForm(owner) {
  Field("Panel1", Panel1);
  Field("OKButton", OKButton);
  Field("Title", Title);
  Field("GroupBox1", GroupBox1);
  Field("Moveops", Moveops);
  Field("Label1", Label1);
  Field("speedscroll", speedscroll);
  Field("Label2", Label2);
  Field("GroupBox3", GroupBox3);
  Field("curdir", curdir);
  Field("curdrive", curdrive);
  Field("GroupBox4", GroupBox4);
  Field("Pictures", Pictures);
  Field("chgdelay", chgdelay);
  Field("Trail", Trail);
  Field("Label3", Label3);
  Field("Label4", Label4);
  Field("GroupBox5", GroupBox5);
  Field("Center", Center);
  Field("Move", Move);
  Publish("speedscrollChange", &Tconfig::speedscrollChange);
  Publish("FormActivate", &Tconfig::FormActivate);
  Publish("TrailClick", &Tconfig::TrailClick);
  Publish("curdirChange", &Tconfig::curdirChange);
  Publish("chgdelayChange", &Tconfig::chgdelayChange);
  Publish("MoveClick", &Tconfig::MoveClick);
  Publish("CenterClick", &Tconfig::CenterClick);
  Load(Description());
}

// Goes through the frame's WriteSpeed with the same prefix that FormActivate uses for SpeedKey, so
// the value is read back from where it was written.
void Tconfig::speedscrollChange(TObject*) { frame::WriteSpeed(kPrefix, speedscroll->Position()); }

void Tconfig::FormActivate(TObject*) {
  {
    // The defaults for trails, delay and motion must equal those in the saver's FormActivate (off,
    // 30 and on), or the dialog would show settings the saver does not use when a key is missing.
    // The inner block ends the ini object's life before the Center and Moveops updates.
    vcl::TIniFile ini(frame::kIniName);
    speedscroll->SetPosition(win::RangeInt(ini.ReadInteger(frame::kSection, frame::SpeedKey(kPrefix), 5)));
    Trail->SetChecked(ini.ReadBool(frame::kSection, kTrailsKey, false));
    curdir->SetDirectory(PictureFolder(ini));
    // With no stored delay the control goes from its design value of 10 to 30, which counts as a
    // change, so chgdelayChange stores the 30.
    chgdelay->SetValue(ini.ReadInteger(frame::kSection, kDelayKey, 30));
    Move->SetChecked(ini.ReadBool(frame::kSection, kMoveKey, true));
  }
  // Center has no key of its own and is derived from Move. If the stored value is false, Move has
  // just lost its check and this gives it to Center, so exactly one of the two is on.
  Center->SetChecked(!Move->Checked());
  // Set here directly, because the click handlers need not have run: Move is already checked in
  // the description, so loading true changes nothing.
  Moveops->SetEnabled(Move->Checked());
}

void Tconfig::TrailClick(TObject*) {
  vcl::TIniFile ini(frame::kIniName);
  ini.WriteBool(frame::kSection, kTrailsKey, Trail->Checked());
}

// Also covers curdrive, which has no handler: choosing a drive changes the directory in the linked
// curdir, and that change arrives here.
void Tconfig::curdirChange(TObject*) {
  vcl::TIniFile ini(frame::kIniName);
  ini.WriteString(frame::kSection, kDirectoryKey, curdir->Directory());
}

void Tconfig::chgdelayChange(TObject*) {
  vcl::TIniFile ini(frame::kIniName);
  ini.WriteInteger(frame::kSection, kDelayKey, chgdelay->Value());
}

void Tconfig::MoveClick(TObject*) { StoreMotion(); }

void Tconfig::CenterClick(TObject*) { StoreMotion(); }

// Reads Move whichever button was clicked, so both handlers can share it. Choosing Center leaves
// Move unchecked: false is stored, and the group with the speed bar and the trails box is
// disabled, since a still picture uses neither.
void Tconfig::StoreMotion() {
  {
    vcl::TIniFile ini(frame::kIniName);
    ini.WriteBool(frame::kSection, kMoveKey, Move->Checked());
  }
  Moveops->SetEnabled(Move->Checked());
}

}  // namespace torveka
