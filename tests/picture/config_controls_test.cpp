// The picture dialog after loading: its stored layout, and the key each
// control writes the moment the user changes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "frame/program.h"
#include "picture/program.h"
#include "picture/support/config_env.h"

namespace {

using cfgtest::ConfigEnv;
using testenv::TempDir;
using testenv::WriteFile;
using vcl::TScrollCode;

// A dialog opened on a fresh install: c:\bitmaps exists, nothing stored.
class ConfigControls : public ::testing::Test {
 protected:
  // Prepare runs before Open because opening loads the dialog: folders and drives made later would
  // be missed. The assertions fix the common start of the tests, a loading without any box that
  // stored the default folder and a delay of 30. A failed ASSERT here skips the test body, so no
  // test runs on a half-loaded dialog.
  void SetUp() override {
    e.Folder("bitmaps");
    Prepare();
    d = &e.Open();
    ASSERT_TRUE(e.BoxTexts().empty());
    ASSERT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps");
    ASSERT_EQ(e.Key("Corvalen-Chg Delay"), "30");
  }
  // Hook for derived fixtures that need more folders or drives. It is called from SetUp, not from
  // a constructor, so the override runs and the derived members already exist.
  virtual void Prepare() {}

  ConfigEnv e;
  // Null until SetUp has opened the dialog. The fixture only borrows it and deletes nothing.
  torveka::Tconfig* d = nullptr;
};

TEST(ConfigLayout, TheStoredDescription) {
  ConfigEnv e;
  // Creates the form without opening it, so the loading has not run. That is why the delay below
  // still reads "10" and not the 30 that a loading without stored values shows.
  e.Env().App().CreateForm(torveka::config);
  torveka::Tconfig& d = *torveka::config;
  EXPECT_EQ(d.Name(), "config");
  EXPECT_EQ(d.Caption(), "Configuration");
  EXPECT_EQ(d.BorderStyle, vcl::TBorderStyle::bsDialog);
  EXPECT_EQ(d.Position, vcl::TPosition::poScreenCenter);
  EXPECT_EQ(d.StoredClientWidth(), 496);
  EXPECT_EQ(d.StoredClientHeight(), 239);
  EXPECT_EQ(d.ActiveControl, d.OKButton);
  EXPECT_EQ(d.Font().Name, "System");
  EXPECT_EQ(d.Font().Height, 13);

  // One row of the layout. The position is relative to the parent, so curdir at 8,19 inside
  // GroupBox3 at 8,39 lies at 16,58 on the panel. Both pointers are read when the table is built,
  // after the form exists.
  struct Place {
    vcl::TControl* control;
    vcl::TControl* parent;
    int left, top, width, height;
    const char* caption;
  };
  const Place places[] = {
      {d.Panel1, &d, 0, 0, 496, 239, ""},
      {d.OKButton, &d, 422, 196, 68, 37, "OK"},
      {d.Title, d.Panel1, 183, 4, 130, 29, "Corvalen"},
      {d.GroupBox1, d.Panel1, 296, 39, 193, 45, ""},
      {d.Moveops, d.Panel1, 296, 129, 193, 64, ""},
      {d.Label1, d.Moveops, 5, 17, 25, 14, "Slow"},
      {d.speedscroll, d.Moveops, 33, 16, 129, 17, ""},
      {d.Label2, d.Moveops, 165, 17, 21, 14, "Fast"},
      {d.GroupBox3, d.Panel1, 8, 39, 153, 153, "Picture Directory"},
      {d.curdir, d.GroupBox3, 8, 19, 137, 97, ""},
      {d.curdrive, d.GroupBox3, 8, 123, 137, 22, ""},
      {d.GroupBox4, d.Panel1, 168, 40, 121, 153, "Pictures"},
      {d.Pictures, d.GroupBox4, 8, 16, 105, 129, ""},
      {d.chgdelay, d.GroupBox1, 90, 13, 41, 26, ""},
      {d.Trail, d.Moveops, 32, 40, 89, 17, "Leave Trails"},
      {d.Label3, d.GroupBox1, 8, 18, 78, 16, "Change every"},
      {d.Label4, d.GroupBox1, 136, 18, 49, 16, "seconds"},
      {d.GroupBox5, d.Panel1, 296, 84, 193, 45, ""},
      {d.Center, d.GroupBox5, 24, 18, 57, 17, "Center"},
      {d.Move, d.GroupBox5, 112, 18, 49, 17, "Move"},
  };
  for (const Place& p : places) {
    // An ASSERT, since the next line already calls through the pointer.
    ASSERT_NE(p.control, nullptr);
    SCOPED_TRACE(p.control->Name());
    EXPECT_EQ(p.control->Parent(), p.parent);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    EXPECT_EQ(p.control->Width(), p.width);
    EXPECT_EQ(p.control->Height(), p.height);
    EXPECT_EQ(p.control->Caption(), p.caption);
  }

  struct FontRow {
    vcl::TControl* control;
    const char* name;
    int height;
    bool bold;
  };
  const FontRow fonts[] = {{d.Title, "Arial", 24, true},       {d.Label1, "Arial", 11, false},
                           {d.Label2, "Arial", 11, false},     {d.Label3, "Arial", 13, false},
                           {d.Label4, "Arial", 13, false},     {d.Trail, "Arial", 13, false},
                           {d.Center, "Arial", 13, false},     {d.Move, "Arial", 13, false},
                           {d.chgdelay, "System", 13, false},  {d.OKButton, "MS Sans Serif", 12, true}};
  for (const FontRow& f : fonts) {
    SCOPED_TRACE(f.control->Name());
    EXPECT_EQ(f.control->Font().Name, f.name);
    EXPECT_EQ(f.control->Font().Height, f.height);
    EXPECT_EQ(f.control->Font().Bold, f.bold);
  }
  EXPECT_EQ(d.OKButton->Font().Color, vcl::clBlack);
  EXPECT_EQ(d.Center->Font().Color, vcl::clBlack);
  EXPECT_EQ(d.Move->Font().Color, vcl::clBlack);

  // Tab order counts from 0 again within each parent: Panel1 and OKButton share the form, the five
  // group boxes share Panel1, and Center and Move share GroupBox5. That is why 0 occurs several
  // times.
  const std::pair<vcl::TControl*, int> tabs[] = {
      {d.Panel1, 0},    {d.OKButton, 1},    {d.GroupBox1, 0}, {d.Moveops, 1},   {d.GroupBox3, 2},
      {d.GroupBox4, 3}, {d.GroupBox5, 4},   {d.speedscroll, 0}, {d.Trail, 1},   {d.curdir, 0},
      {d.curdrive, 1},  {d.Center, 0},      {d.Move, 1}};
  for (const auto& [control, order] : tabs) EXPECT_EQ(control->TabOrder(), order) << control->Name();

  // The values before the loading, against which it decides its writes.
  EXPECT_EQ(d.Panel1->Align(), vcl::TAlign::alClient);
  EXPECT_EQ(d.Panel1->BevelInner, vcl::TPanelBevel::bvRaised);
  EXPECT_EQ(d.Panel1->BevelOuter, vcl::TPanelBevel::bvLowered);
  EXPECT_EQ(d.speedscroll->Min(), 1);
  EXPECT_EQ(d.speedscroll->Max(), 10);
  // A stored speed of 7 moves the bar away from 5 and is written back, while a stored 5 moves
  // nothing and leaves the file's text as it is. Changing this start value changes which loads
  // write.
  EXPECT_EQ(d.speedscroll->Position(), 5);
  EXPECT_EQ(d.speedscroll->LargeChange(), 2);
  EXPECT_EQ(d.speedscroll->SmallChange(), 1);
  EXPECT_FALSE(d.Trail->Checked());
  // Differs from the loaded default of 30 on purpose of the checks: a dialog that still shows "10"
  // after opening without a stored delay stopped loading before it reached the delay.
  EXPECT_EQ(d.chgdelay->Text(), "10");
  EXPECT_EQ(d.chgdelay->MinValue, 1);
  EXPECT_EQ(d.chgdelay->MaxValue, 60);
  EXPECT_EQ(d.chgdelay->Increment, 1);
  EXPECT_FALSE(d.chgdelay->EditorEnabled);
  EXPECT_FALSE(d.chgdelay->TabStop());
  EXPECT_EQ(d.chgdelay->Cursor(), -13);  // no-drop pointer
  EXPECT_TRUE(d.Move->Checked());
  EXPECT_TRUE(d.Move->TabStop());
  EXPECT_FALSE(d.Center->Checked());
  EXPECT_FALSE(d.Center->TabStop());
  // These three links tie the lists together. A new folder in curdir refills Pictures, a drive
  // chosen in curdrive moves curdir, and the link back lets curdir keep the drive box in step.
  EXPECT_EQ(d.curdir->FileList, d.Pictures);
  EXPECT_EQ(d.curdrive->DirList, d.curdir);
  EXPECT_EQ(d.curdir->DriveCombo, d.curdrive);
  EXPECT_EQ(d.curdir->ItemHeight, 16);
  EXPECT_EQ(d.Pictures->ItemHeight, 16);
  EXPECT_EQ(d.Pictures->Mask, "*.bmp");
  // The list only displays the pictures; it stays disabled after a folder has been loaded too.
  EXPECT_FALSE(d.Pictures->Enabled());
  EXPECT_EQ(d.curdir->Directory(), "c:\\");  // the program's current folder
  EXPECT_EQ(d.OKButton->Kind, vcl::TBitBtnKind::bkOK);
  EXPECT_TRUE(d.OKButton->Default);
  EXPECT_EQ(d.OKButton->ModalResult, vcl::TModalResult::mrOk);
  // Building the dialog wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(e.Env().Ini()));
}

// The key is checked straight after each click, without pressing OK: the click itself stores the
// new state, as 1 or 0.
TEST_F(ConfigControls, TrailsToggleAndWrite) {
  d->Trail->Click();
  EXPECT_EQ(e.Key("Corvalen-Trails"), "1");
  d->Trail->Click();
  EXPECT_EQ(e.Key("Corvalen-Trails"), "0");
}

// One click and what must hold after it. The stored value is the state of Move, whichever button
// was clicked, and nullopt means that the key does not exist.
struct MotionStep {
  const char* click;  // "Center" or "Move"
  std::optional<std::string> stored;
  bool group_enabled;
};

// The steps run on one dialog, so each row starts from the state the row before left. Move is
// chosen at first, so clicking it changes nothing and leaves the key absent; Center then stores 0
// and disables the speed group, and Move stores 1 and enables it again. The last row must end on
// Center, because the checks after the loop need the disabled group.
TEST_F(ConfigControls, MotionButtonsWriteTheStateOfMoveAndSwitchTheSpeedGroup) {
  const MotionStep steps[] = {{"Move", std::nullopt, true},  // already chosen: nothing
                              {"Center", "0", false},
                              {"Center", "0", false},
                              {"Move", "1", true},
                              {"Center", "0", false}};
  for (const MotionStep& s : steps) {
    (std::string(s.click) == "Center" ? d->Center : d->Move)->Click();
    EXPECT_EQ(e.Key("Corvalen-Move"), s.stored) << s.click;
    EXPECT_EQ(d->Moveops->Enabled(), s.group_enabled) << s.click;
    EXPECT_EQ(d->Center->Checked(), std::string(s.click) == "Center") << s.click;
    EXPECT_EQ(d->Move->Checked(), std::string(s.click) == "Move") << s.click;
    // The tab stop travels with the choice, so the Tab key lands on the chosen button of the pair.
    EXPECT_EQ(d->Move->TabStop(), d->Move->Checked());
    EXPECT_EQ(d->Center->TabStop(), d->Center->Checked());
  }
  // The disabled group takes no input: its controls no longer count as
  // enabled, though they keep their own state.
  EXPECT_FALSE(d->speedscroll->EffectivelyEnabled());
  EXPECT_FALSE(d->Trail->EffectivelyEnabled());
  EXPECT_TRUE(d->speedscroll->Enabled());
}

// From the start position 5, a line step of 1 gives 6 and a page step of 2 gives 8. Each position
// is stored as soon as the bar has moved.
TEST_F(ConfigControls, TheSpeedScrollWritesEveryNewPosition) {
  d->speedscroll->Scroll(TScrollCode::scLineDown);
  EXPECT_EQ(e.Key("Corvalen-Speed"), "6");
  d->speedscroll->Scroll(TScrollCode::scPageDown);
  EXPECT_EQ(e.Key("Corvalen-Speed"), "8");
  // Puts the bar on 9, so that the following page step would reach 11 and has to stop at the
  // maximum.
  d->speedscroll->Scroll(TScrollCode::scTrack, 9);
  d->speedscroll->Scroll(TScrollCode::scPageDown);  // clamped at 10
  EXPECT_EQ(e.Key("Corvalen-Speed"), "10");
  d->speedscroll->SetPosition(10);
  // The marker replaces the stored number behind the dialog's back. It can only survive if the
  // next scrolls write nothing; comparing with "10" would not reveal a needless write of the same
  // value.
  e.Env().SetIni("[Screen Saver]\nCorvalen-Speed=marker\n");
  d->speedscroll->Scroll(TScrollCode::scPageDown);  // no move: no write
  d->speedscroll->Scroll(TScrollCode::scBottom);
  EXPECT_EQ(e.Key("Corvalen-Speed"), "marker");
  // From 10 to the minimum is a real move, so this one replaces the marker.
  d->speedscroll->Scroll(TScrollCode::scTop);
  EXPECT_EQ(e.Key("Corvalen-Speed"), "1");
}

// Starts from the loaded 30: one step up stores 31, two steps down store 30 and then 29.
TEST_F(ConfigControls, SpinArrowsWriteAndStopAtTheEnds) {
  d->chgdelay->UpClick();
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "31");
  d->chgdelay->DownClick();
  d->chgdelay->DownClick();
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "29");
  // SetValue stores the number itself, as the check after SetValue(1) shows, so the marker has to
  // be put in after it. The arrow at the limit must then leave both text and file alone.
  d->chgdelay->SetValue(60);
  e.Env().SetIni("[Screen Saver]\nCorvalen-Chg Delay=marker\n");
  d->chgdelay->UpClick();
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "marker");
  EXPECT_EQ(d->chgdelay->Text(), "60");
  d->chgdelay->SetValue(1);
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "1");
  // The same marker check for the lower end, where the value already is 1.
  e.Env().SetIni("[Screen Saver]\nCorvalen-Chg Delay=marker\n");
  d->chgdelay->DownClick();
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "marker");
}

// Caret is the index of the character that Delete removes. Text and stored are checked separately
// because they can differ: a box without digits stores 1.
struct DeleteStep {
  std::size_t caret;
  const char* text;
  std::optional<std::string> stored;
};

// While the user edits, the number is stored without being forced into 1 to 60, so deleting the 3
// of "30" stores 0. The third step deletes at the end of an already emptied box and changes
// nothing.
TEST_F(ConfigControls, DeleteKeyAndFocusLoss) {
  // "30": delete the 3, then the 0, then nothing is left.
  const DeleteStep steps[] = {{0, "0", "0"}, {0, "", "1"}, {0, "", "1"}};
  for (const DeleteStep& s : steps) {
    d->chgdelay->DeleteAt(s.caret);
    EXPECT_EQ(d->chgdelay->Text(), s.text);
    EXPECT_EQ(e.Key("Corvalen-Chg Delay"), s.stored);
  }
  d->chgdelay->SetValue(45);
  // Removes the 5 of "45", which leaves 4.
  d->chgdelay->DeleteAt(1);
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "4");
  d->chgdelay->SetText("0");
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "0");
  // Leaving the box is what applies the range: the 0 becomes 1, and the correction is stored like
  // any other change.
  d->chgdelay->FocusLost();  // below the range: set back and written
  EXPECT_EQ(d->chgdelay->Text(), "1");
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "1");
  d->chgdelay->FocusLost();  // in range: nothing
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "1");
  // The number cannot be typed.
  EXPECT_FALSE(d->chgdelay->TypeChar('7', 1));
  // Backspace is refused like a digit, since the editor is disabled. DeleteAt above still changes
  // the text, so the two ways of removing a character behave differently.
  EXPECT_FALSE(d->chgdelay->TypeChar('\b', 1));
  EXPECT_EQ(d->chgdelay->Text(), "1");
}

// Adds two subfolders, a second root folder and a drive d: to the common start. The folder names
// are mixed case so that the tests can see them shown in lower case.
class ConfigFolders : public ConfigControls {
 protected:
  void Prepare() override {
    e.Folder("bitmaps/Old Ones");
    e.Folder("bitmaps/zoo");
    e.Folder("other");
    // Pairs of drive letter and host folder, joined by semicolons. It must be set before the
    // dialog opens, which SetUp ensures by calling Prepare first.
    setenv("PELMORA_DRIVES", ("c=" + e.C().string() + ";d=" + m_d.Path().string()).c_str(), 1);
  }
  // The host folder behind drive d:. It exists before SetUp runs, so Prepare can take its path.
  TempDir m_d;
};

// The list holds the path from the root down to the current folder, followed by its subfolders,
// and Open takes an index into it. In c:\bitmaps index 2 is therefore "old ones"; after moving to
// the root, the list is rebuilt and the same index means "other".
TEST_F(ConfigFolders, OpeningFoldersWritesEachNewFolder) {
  EXPECT_EQ(d->curdir->Items(), (std::vector<std::string>{"c:\\", "bitmaps", "old ones", "zoo"}));
  d->curdir->Open(2);
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps\\old ones");
  d->curdir->Open(0);
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\");
  EXPECT_EQ(d->curdir->Items(), (std::vector<std::string>{"c:\\", "bitmaps", "other"}));
  d->curdir->Open(0);  // the folder it shows: nothing
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\");
  EXPECT_TRUE(e.BoxTexts().empty());
}

// Each drive keeps its own current folder. Choosing d: for the first time enters its root, and
// choosing it again returns to d:\art.
TEST_F(ConfigFolders, ChoosingADriveWritesItsFolder) {
  EXPECT_EQ(d->curdrive->Items(), (std::vector<std::string>{"c:", "d:"}));
  EXPECT_EQ(d->curdrive->ItemIndex(), 0);
  d->curdrive->Choose(1);
  EXPECT_EQ(e.Key("Corvalen-Directory"), "d:\\");
  EXPECT_EQ(d->curdrive->Drive(), 'd');
  EXPECT_EQ(d->curdrive->ItemIndex(), 1);
  // Made after d: was first visited. It still appears on the next visit, so choosing a drive reads
  // the folder anew.
  std::filesystem::create_directories(m_d.Path() / "Art");
  d->curdrive->Choose(0);  // back where c: was left
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps");
  d->curdrive->Choose(1);
  EXPECT_EQ(d->curdir->Items(), (std::vector<std::string>{"d:\\", "art"}));
  d->curdir->Open(1);
  EXPECT_EQ(e.Key("Corvalen-Directory"), "d:\\art");
  d->curdrive->Choose(0);
  d->curdrive->Choose(1);  // d: remembers its folder
  EXPECT_EQ(e.Key("Corvalen-Directory"), "d:\\art");
  EXPECT_TRUE(e.BoxTexts().empty());
}

// The drive's folder disappears after the dialog has opened, so the failure comes when the drive
// is entered. The drive box, folder list and stored key must all remain on c:, with a single
// message.
TEST_F(ConfigFolders, ADriveThatCannotBeEnteredWritesNothing) {
  std::filesystem::remove_all(m_d.Path());
  d->curdrive->Choose(1);
  EXPECT_EQ(e.BoxTexts(), std::vector<std::string>{"Invalid drive."});
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps");
  EXPECT_EQ(d->curdrive->Drive(), 'c');
  EXPECT_EQ(d->curdir->Directory(), "c:\\bitmaps");
}

// The first path has 3 + 120 + 1 + 120 = 244 characters and is stored; one more backslash and 20
// letters make 265, which is not. Only the storing fails: the dialog does enter the longer folder.
TEST_F(ConfigControls, AFolderTooLongToStoreKeepsTheStoredOne) {
  std::string a(120, 'a'), b(120, 'b'), c(20, 'c');
  e.Folder(a + "/" + b + "/" + c);
  std::string fits = "c:\\" + a + "\\" + b;  // 244 characters
  d->curdir->SetDirectory(fits);
  EXPECT_EQ(e.Key("Corvalen-Directory"), fits);
  // Index 3 is the innermost folder: the root is 0, the two long names are 1 and 2.
  d->curdir->Open(3);  // 265 characters
  EXPECT_EQ(e.BoxTexts(), std::vector<std::string>{"Unable to write to PELMORA.Ini."});
  EXPECT_EQ(d->curdir->Directory(), fits + "\\" + c);
  EXPECT_EQ(e.Key("Corvalen-Directory"), fits);
}

// Four of the seven names count as bitmaps: the text file, the name without an extension and the
// name with a colon stay out. With 3000 scans that makes 3004 entries. The order puts apple at 0,
// the scans at 1 to 3000, "with blank" at 3001, zebra at 3002 and the accented name last.
TEST_F(ConfigControls, PicturesListsTheFoldersBitmaps) {
  std::filesystem::path p = e.Folder("Mixed");
  for (const char* name : {"Zebra.BMP", "apple.bmp", "with blank.Bmp", "\xc3\xa9t\xc3\xa9.bmp", "notes.txt",
                           "bmp", "bad:name.bmp"})
    WriteFile(p / name, "");
  for (int i = 0; i < 3000; ++i) WriteFile(p / ("Scan " + std::to_string(i) + ".BMP"), "");
  d->curdir->SetDirectory("c:\\mixed");
  EXPECT_EQ(d->Pictures->Count(), 3004);
  const std::vector<std::string>& items = d->Pictures->Items();
  // An ASSERT, because the indexes below would run past a shorter list.
  ASSERT_EQ(items.size(), 3004u);
  EXPECT_EQ(items.front(), "apple.bmp");
  EXPECT_EQ(items[1], "scan 0.bmp");
  EXPECT_EQ(items[3002], "zebra.bmp");
  EXPECT_EQ(items.back(), "\xc3\xa9t\xc3\xa9.bmp");
  EXPECT_NE(std::find(items.begin(), items.end(), "with blank.bmp"), items.end());
  EXPECT_FALSE(d->Pictures->Enabled());
}

TEST_F(ConfigControls, AReadOnlySettingsFileGivesOneBoxPerChange) {
  // Made read-only only now, after SetUp's loading has stored its folder and delay. Those old
  // values are what the file must still hold at the end.
  e.ReadOnlyIni();
  d->Trail->Click();
  d->chgdelay->UpClick();
  d->Center->Click();
  d->speedscroll->Scroll(TScrollCode::scLineDown);
  d->curdir->Open(0);
  EXPECT_EQ(e.BoxTexts(), std::vector<std::string>(5, "Unable to write to PELMORA.Ini."));
  // Each control keeps its new state, the file its old values.
  EXPECT_TRUE(d->Trail->Checked());
  EXPECT_EQ(d->chgdelay->Text(), "31");
  EXPECT_TRUE(d->Center->Checked());
  EXPECT_TRUE(d->Moveops->Enabled());  // the failed write comes first
  EXPECT_EQ(d->speedscroll->Position(), 6);
  EXPECT_EQ(d->curdir->Directory(), "c:\\");
  EXPECT_EQ(e.Key("Corvalen-Trails"), std::nullopt);
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "30");
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps");
  // Nothing retries; the next change writes again.
  e.WritableIni();
  e.ClearBoxes();
  // Counts on from the 31 on screen, not from the 30 in the file, so the stored value jumps from
  // 30 to 32.
  d->chgdelay->UpClick();
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "32");
  EXPECT_TRUE(e.BoxTexts().empty());
}

// Runs once per way of closing, each time with a new environment so that the stored trails value
// comes from this pass alone. The script plays the user while ShowModal is running.
TEST(ConfigModal, OkAndTheCloseCommandEndTheDialog) {
  for (bool by_ok : {true, false}) {
    ConfigEnv e;
    e.Folder("bitmaps");
    e.Env().App().CreateForm(torveka::config);
    torveka::Tconfig& d = *torveka::config;
    bool ran = false;
    e.Env().Backend().modal_script = [&](backend::HeadlessBackend&, vcl::TForm& f) {
      ran = true;
      EXPECT_EQ(&f, &d);
      // Loaded before the first input.
      EXPECT_EQ(d.chgdelay->Text(), "30");
      d.Trail->Click();
      if (by_ok) d.OKButton->Click();
      else f.NativeClose();
    };
    vcl::TModalResult r = d.ShowModal();
    EXPECT_TRUE(ran);
    // OK and the close command differ only in this result; the click on Trail has been stored in
    // both cases.
    EXPECT_EQ(r, by_ok ? vcl::TModalResult::mrOk : vcl::TModalResult::mrCancel);
    // Every change is already stored; closing takes nothing back.
    EXPECT_EQ(e.Key("Corvalen-Trails"), "1");
  }
}

// The stored speed is one above the largest 16-bit number, so the loading fails with a message.
// The dialog must still open, and the program must still end with code 0.
TEST(ConfigProgram, WenlorOpensThisDialogUnderTheProgramsTitle) {
  ConfigEnv e;
  // A different title beforehand, so that finding "Corvalen" at the end proves that the start of
  // the program set it.
  e.Env().App().SetTitle("Torveka");
  e.SetIni("[Screen Saver]\nCorvalen-Speed=32768\n");
  vcl::TForm* shown = nullptr;
  e.Env().Backend().modal_script = [&](backend::HeadlessBackend&, vcl::TForm& f) {
    shown = &f;
    f.NativeClose();
  };
  const frame::Program& program = torveka::TheProgram();
  EXPECT_STREQ(program.title, "Corvalen");
  EXPECT_STREQ(program.key_prefix, "Corvalen");
  EXPECT_STREQ(program.lock_name, "TORVEKA");
  int code = frame::SaverMain(program, frame::StartInfo{"/wenlor", "TORVEKA", true});
  EXPECT_EQ(code, 0);
  ASSERT_NE(torveka::config, nullptr);
  EXPECT_EQ(shown, torveka::config);
  EXPECT_EQ(e.Env().App().Title(), "Corvalen");
  EXPECT_EQ(e.BoxTexts(), std::vector<std::string>{"Range check error."});
}

}  // namespace
