/*
 * Builds the speed-only dialog from a description held in code and ties its scroll bar to the
 * stored setting. The constructor registers pointers and handlers by name, then loads the
 * description that uses the same names. Activation reads the setting into the bar, and each change
 * of the bar is written straight back, so the OK button has no saving of its own to do.
 */
#include "frame/speed_dialog.h"

#include "frame/program.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"
#include "platform/win/checked.h"

namespace frame {

using vcl::Ident;
using I = std::int64_t;

namespace {

// A title 124 wide gets Left 80, which leaves 80 on its right too; an odd width leaves its spare
// pixel on the right. The caption must not be null, since a std::string is made from it.
vcl::FormDesc Description(const SpeedTitle& title) {
  // The title stays centred across the 284-pixel panel: its stored place
  // is centred on the panel and the caption is centred within it.
  int title_left = (284 - title.width) / 2;
  vcl::FormDesc d;
  d.class_name = "Tconfig";
  d.name = "config";
  d.properties = {
      {"ActiveControl", Ident{"OKButton"}},
      {"BorderStyle", Ident{"bsDialog"}},
      {"Caption", std::string("Configuration")},
      {"ClientHeight", I{182}},
      {"ClientWidth", I{298}},
      {"Position", Ident{"poScreenCenter"}},
      {"OnActivate", Ident{"FormActivate"}},
  };
  // An empty third value makes the form itself the parent. OKButton lies over the panel's lower
  // right corner but belongs to the form, so its Left and Top count from the form. The bar's Min
  // of 1 keeps zero, which 500 div speed could not take, out of its range.
  d.components = {
      {"TPanel", "Panel1", "",
       {{"Left", I{7}}, {"Top", I{8}}, {"Width", I{284}}, {"Height", I{169}},
        {"BevelInner", Ident{"bvRaised"}}, {"BevelOuter", Ident{"bvLowered"}}, {"TabOrder", I{0}}}},
      {"TLabel", "Title", "Panel1",
       {{"Left", I{title_left}}, {"Top", I{16}}, {"Width", I{title.width}}, {"Height", I{29}},
        {"Caption", std::string(title.caption)}, {"Alignment", Ident{"taCenter"}},
        {"Font.Color", Ident{"clWindowText"}}, {"Font.Height", I{24}},
        {"Font.Name", std::string("Arial")}, {"Font.Bold", true}}},
      {"TLabel", "Label3", "Panel1",
       {{"Left", I{122}}, {"Top", I{68}}, {"Width", I{41}}, {"Height", I{16}},
        {"Caption", std::string("Speed")}, {"Font.Color", Ident{"clWindowText"}},
        {"Font.Height", I{13}}, {"Font.Name", std::string("System")}, {"Font.Bold", true}}},
      {"TLabel", "Label1", "Panel1",
       {{"Left", I{16}}, {"Top", I{93}}, {"Width", I{25}}, {"Height", I{14}},
        {"Caption", std::string("Slow")}, {"Font.Color", Ident{"clWindowText"}},
        {"Font.Height", I{11}}, {"Font.Name", std::string("Arial")}}},
      {"TScrollBar", "speedscroll", "Panel1",
       {{"Left", I{48}}, {"Top", I{92}}, {"Width", I{193}}, {"Height", I{17}},
        {"LargeChange", I{2}}, {"Max", I{10}}, {"Min", I{1}}, {"Position", I{5}},
        {"TabOrder", I{0}}, {"OnChange", Ident{"speedscrollChange"}}}},
      {"TLabel", "Label2", "Panel1",
       {{"Left", I{248}}, {"Top", I{93}}, {"Width", I{21}}, {"Height", I{14}},
        {"Caption", std::string("Fast")}, {"Font.Color", Ident{"clWindowText"}},
        {"Font.Height", I{11}}, {"Font.Name", std::string("Arial")}}},
      {"TBitBtn", "OKButton", "",
       {{"Left", I{216}}, {"Top", I{136}}, {"Width", I{68}}, {"Height", I{37}},
        {"Font.Color", Ident{"clBlack"}}, {"Font.Height", I{12}},
        {"Font.Name", std::string("MS Sans Serif")}, {"Font.Bold", true},
        {"TabOrder", I{1}}, {"Kind", Ident{"bkOK"}}}},
  };
  return d;
}

}  // namespace

// The prefix is copied into a std::string, so key_prefix must not be null.
Tconfig::Tconfig(vcl::TComponent* owner, const Program& program)
    : vcl::TForm(owner), m_prefix(program.key_prefix) {
  Field("Panel1", Panel1);
  Field("Title", Title);
  Field("Label3", Label3);
  Field("Label1", Label1);
  Field("speedscroll", speedscroll);
  Field("Label2", Label2);
  Field("OKButton", OKButton);
  Publish("FormActivate", &Tconfig::FormActivate);
  Publish("speedscrollChange", &Tconfig::speedscrollChange);
  // Comes last: the description refers to the fields and handlers registered above.
  Load(Description(program.speed_title));
}

void Tconfig::FormActivate(TObject*) {
  vcl::TIniFile ini(kIniName);
  // A missing key gives 5, the bar's design position, which stands for 500 div 5 = 100 ms.
  win::LongInt stored = ini.ReadInteger(kSection, SpeedKey(m_prefix), 5);
  speedscroll->SetPosition(win::RangeInt(stored));
}

void Tconfig::speedscrollChange(TObject*) { WriteSpeed(m_prefix, speedscroll->Position()); }

}  // namespace frame
