// The picture dialog's loading: what each stored value shows, what the
// loading writes back, and where each failure stops it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "picture/support/config_env.h"

namespace {

using cfgtest::ConfigEnv;
using Opt = std::optional<std::string>;
// As a stored value this means that the key is missing from the file, which is different from a
// key with empty text.
const Opt kNone = std::nullopt;

// The five keys of the dialog, as stored text.
struct Keys {
  // The text is compared exactly as stored, so "05" and "5" differ. That is how a row shows
  // whether the loading rewrote a key or left it alone.
  Opt speed, trails, folder, delay, move;
};

// What the controls show after the loading. A step that was not reached leaves the start value:
// speed 5, no trail, folder c:\, delay 10, motion on.
struct Shown {
  int speed;
  bool trail;
  std::string folder;
  std::string delay;
  bool move;
};

// The rows are filled by position, so a new field must go at the end with a default, as group
// does, or the existing rows shift.
struct LoadCase {
  std::string name;
  std::string ini;                   // the settings file; empty: none
  std::vector<std::string> folders;  // made on c:, relative to its root
  std::string cwd;                   // entered before; empty: on no drive
  bool read_only = false;
  Shown shown;
  Keys after;
  std::string box;  // the one box, empty: none
  // The speed group's state when it does not follow Move: a failed write
  // of the motion stops the loading before the group follows.
  std::optional<bool> group = std::nullopt;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::string Section(const std::string& lines) { return "[Screen Saver]\n" + lines; }

// The values tables use a stored folder of c:\bitmaps, entered from c:\,
// so the folder is written back as "c:\bitmaps" in every row.
const std::string kPics = "Corvalen-Directory=C:\\BITMAPS\n";
// The small letters differ from the stored C:\BITMAPS, so a row can tell whether the loading got
// as far as writing the folder.
const Opt kPicsBack = std::string("c:\\bitmaps");

// The rows rest on one order of loading: speed, trails, folder, delay, motion. A control writes
// its key when the loaded value changes it, so a value equal to the start value leaves the file
// alone. A failure ends the loading at its step, and the later keys and controls stay as they
// were.
std::vector<LoadCase> Cases() {
  std::vector<LoadCase> c;
  const std::vector<std::string> bitmaps = {"bitmaps"};
  // Nothing stored.
  c.push_back({"NoFileDefaultFolderThere", "", bitmaps, "", false,
               {5, false, "c:\\bitmaps", "30", true},
               {kNone, kNone, "c:\\bitmaps", "30", kNone}, ""});
  // Without the default folder the loading fails at the folder step, so the delay still shows its
  // start value of 10 and not the default of 30.
  c.push_back({"NoFileNoDefaultFolder", "", {}, "", false,
               {5, false, "c:\\", "10", true}, {kNone, kNone, kNone, kNone, kNone}, "Invalid filename."});
  // The program is already in the default folder, so the folder control does not change and no
  // folder key appears. The delay goes from 10 to its default of 30 and is written.
  c.push_back({"DefaultFolderIsCurrent", "", bitmaps, "bitmaps", false,
               {5, false, "c:\\bitmaps", "30", true}, {kNone, kNone, kNone, "30", kNone}, ""});
  // Speed: clamped into 1..10 and written when it moves the scroll bar.
  struct SpeedRow { const char* name; const char* stored; int shown; Opt after; };
  // "05" equals the start value of 5 and keeps its spelling, while "0x0A" moves the bar to 10 and
  // is stored in decimal. "fast" is no number and gives the default of 5, so the text stays.
  for (const SpeedRow& r : {SpeedRow{"Speed0", "0", 1, "1"}, SpeedRow{"SpeedMinus3", "-3", 1, "1"},
                            SpeedRow{"Speed12", "12", 10, "10"}, SpeedRow{"Speed7", "7", 7, "7"},
                            SpeedRow{"Speed05", "05", 5, "05"}, SpeedRow{"SpeedHex", "0x0A", 10, "10"},
                            SpeedRow{"SpeedText", "fast", 5, "fast"},
                            SpeedRow{"Speed32767", "32767", 10, "10"},
                            SpeedRow{"SpeedMinus32768", "-32768", 1, "1"}})
    c.push_back({r.name, Section(std::string("Corvalen-Speed=") + r.stored + "\n" + kPics), bitmaps, "",
                 false, {r.shown, false, "c:\\bitmaps", "30", true}, {r.after, kNone, kPicsBack, "30", kNone},
                 ""});
  // Trails and motion: written when they change their controls.
  c.push_back({"TrailsTrue", Section("Corvalen-Trails=2\n" + kPics), bitmaps, "", false,
               {5, true, "c:\\bitmaps", "30", true}, {kNone, "1", kPicsBack, "30", kNone}, ""});
  // "00" reads as 0 and the box is already unchecked, so the odd spelling survives; the 2 in the
  // row above checks the box and comes back as "1".
  c.push_back({"TrailsFalse", Section("Corvalen-Trails=00\n" + kPics), bitmaps, "", false,
               {5, false, "c:\\bitmaps", "30", true}, {kNone, "00", kPicsBack, "30", kNone}, ""});
  // Text that is no number falls back to the default, no trails, and is left in the file.
  c.push_back({"TrailsWord", Section("Corvalen-Trails=yes\n" + kPics), bitmaps, "", false,
               {5, false, "c:\\bitmaps", "30", true}, {kNone, "yes", kPicsBack, "30", kNone}, ""});
  // "0x0" counts as zero, which turns the motion off, a change from the start value and therefore
  // written as "0".
  c.push_back({"MoveFalse", Section("Corvalen-Move=0x0\n" + kPics), bitmaps, "", false,
               {5, false, "c:\\bitmaps", "30", false}, {kNone, kNone, kPicsBack, "30", "0"}, ""});
  // "01" agrees with the motion being on from the start, so it is not rewritten.
  c.push_back({"MoveTrue", Section("Corvalen-Move=01\n" + kPics), bitmaps, "", false,
               {5, false, "c:\\bitmaps", "30", true}, {kNone, kNone, kPicsBack, "30", "01"}, ""});
  // Delay: clamped into 1..60, no 16-bit narrowing on this path.
  struct DelayRow { const char* name; const char* stored; const char* shown; Opt after; };
  // "010" is decimal 10, not octal 8, and equals the start value, so it stays as it is. 70000 must
  // end at 60; cut to 16 bits it would be 4464, which also clamps to 60, so the row pins the
  // result and the absence of a range error. "soon" gives the default of 30.
  for (const DelayRow& r :
       {DelayRow{"Delay0", "0", "1", "1"}, DelayRow{"DelayMinus4", "-4", "1", "1"},
        DelayRow{"Delay61", "61", "60", "60"}, DelayRow{"Delay010", "010", "10", "010"},
        DelayRow{"Delay45", "45", "45", "45"}, DelayRow{"DelayText", "soon", "30", "30"},
        DelayRow{"DelayHuge", "2147483647", "60", "60"}, DelayRow{"Delay70000", "70000", "60", "60"},
        DelayRow{"DelayHex", "0X3c", "60", "60"}})
    c.push_back({r.name, Section(std::string("Corvalen-Chg Delay=") + r.stored + "\n" + kPics), bitmaps, "",
                 false, {5, false, "c:\\bitmaps", r.shown, true}, {kNone, kNone, kPicsBack, r.after, kNone},
                 ""});
  // The folder.
  c.push_back({"FolderSameAsCurrentInOtherCase", Section("Corvalen-Directory=C:\\PICS\n"), {"Pics"}, "Pics",
               false, {5, false, "c:\\pics", "30", true}, {kNone, kNone, "C:\\PICS", "30", kNone}, ""});
  // The trailing backslash makes the stored text differ from the current folder, so it is written
  // back without it. In the row above the two differ in case alone, which does not count as a
  // change.
  c.push_back({"FolderWithTrailingBackslash", Section("Corvalen-Directory=c:\\PICS\\\n"), {"pics"}, "pics",
               false, {5, false, "c:\\pics", "30", true}, {kNone, kNone, "c:\\pics", "30", kNone}, ""});
  // A key with empty text is not a missing key: the default folder exists here but is not taken.
  // The current folder stays, and the loading goes on to the delay.
  c.push_back({"FolderEmpty", Section("Corvalen-Directory=\n"), bitmaps, "", false,
               {5, false, "c:\\", "30", true}, {kNone, kNone, "", "30", kNone}, ""});
  // The folder is shown in small letters, the non-ASCII one included. The literals are split
  // before "ber" because b and e are hex digits and would otherwise become part of the escape.
  c.push_back({"FolderNonAscii", Section("Corvalen-Directory=c:\\Bilder \xc3\x9c" "ber\n"),
               {"Bilder \xc3\x9c" "ber"}, "", false,
               {5, false, "c:\\bilder \xc3\xbc" "ber", "30", true},
               {kNone, kNone, "c:\\bilder \xc3\xbc" "ber", "30", kNone}, ""});
  // The stored path is resolved from the current folder c:\pics, and the full path is what gets
  // written back.
  c.push_back({"FolderRelativeToCurrent", Section("Corvalen-Directory=..\\Art\n"), {"pics", "art"}, "pics", false,
               {5, false, "c:\\art", "30", true}, {kNone, kNone, "c:\\art", "30", kNone}, ""});
  c.push_back({"SuiteFolderWithSeparator", "[Osprelle]\nDirectory=C:\\Suite\\\n", {"suite/Bitmaps"}, "", false,
               {5, false, "c:\\suite\\bitmaps", "30", true},
               {kNone, kNone, "c:\\suite\\bitmaps", "30", kNone}, ""});
  // The folder name is appended as it stands, with no separator added: c:\art becomes
  // c:\artbitmaps. Both candidates exist, so the row shows which one is taken.
  c.push_back({"SuiteFolderWithoutSeparator", "[Osprelle]\nDirectory=c:\\art\n", {"artbitmaps", "art/bitmaps"}, "",
               false, {5, false, "c:\\artbitmaps", "30", true},
               {kNone, kNone, "c:\\artbitmaps", "30", kNone}, ""});
  // The stored folder has 3 + 250 + 1 = 254 characters, and the seven of the appended name bring
  // it to 261, over the limit of 255. The existing c:\bitmaps is not used instead.
  c.push_back({"SuiteFolderTooLong", "[Osprelle]\nDirectory=c:\\" + std::string(250, 'a') + "\\\n", bitmaps, "",
               false, {5, false, "c:\\", "10", true}, {kNone, kNone, kNone, kNone, kNone}, "Invalid filename."});
  // Failures: the loading stops where the failure is.
  c.push_back({"SpeedOutOfRange",
               Section("Corvalen-Speed=32768\nCorvalen-Trails=1\nCorvalen-Chg Delay=45\nCorvalen-Move=0\n" + kPics),
               bitmaps, "", false, {5, false, "c:\\", "10", true}, {"32768", "1", "C:\\BITMAPS", "45", "0"},
               "Range check error."});
  // One below the 16-bit minimum of -32768. The speed is the first step, so nothing else is
  // loaded.
  c.push_back({"SpeedBelowRange", Section("Corvalen-Speed=-32769\n"), bitmaps, "", false,
               {5, false, "c:\\", "10", true}, {"-32769", kNone, kNone, kNone, kNone}, "Range check error."});
  // Speed and trails come before the folder and are shown; the stored delay of 45 and motion of 0
  // come after it and are neither shown nor changed.
  c.push_back({"FolderMissing",
               Section("Corvalen-Speed=7\nCorvalen-Trails=1\nCorvalen-Directory=c:\\gone\n"
                       "Corvalen-Chg Delay=45\nCorvalen-Move=0\n"),
               bitmaps, "", false, {7, true, "c:\\", "10", true}, {"7", "1", "c:\\gone", "45", "0"},
               "Invalid filename."});
  // An unknown drive has a message of its own, but stops the loading at the same step as a missing
  // folder.
  c.push_back({"FolderOnUnknownDrive",
               Section("Corvalen-Directory=q:\\pics\nCorvalen-Chg Delay=45\nCorvalen-Move=0\n"), bitmaps, "", false,
               {5, false, "c:\\", "10", true}, {kNone, kNone, "q:\\pics", "45", "0"}, "Invalid drive."});
  // The test body creates x.bmp, so the path exists but names a file, and it is refused like a
  // missing folder.
  c.push_back({"FolderIsAFile", Section("Corvalen-Directory=c:\\bitmaps\\x.bmp\n"), bitmaps, "", false,
               {5, false, "c:\\", "10", true}, {kNone, kNone, "c:\\bitmaps\\x.bmp", kNone, kNone},
               "Invalid filename."});
  // A settings file that cannot be written: the first write back fails.
  c.push_back({"ReadOnlySpeed", Section("Corvalen-Speed=7\nCorvalen-Move=0\n"), bitmaps, "", true,
               {7, false, "c:\\", "10", true}, {"7", kNone, kNone, kNone, "0"}, "Unable to write to PELMORA.Ini."});
  // Trails=0 matches the unchecked box and needs no write, so the first write to fail is the
  // folder's. The control keeps its new folder even though it could not be stored.
  c.push_back({"ReadOnlyFolder", Section("Corvalen-Trails=0\n"), bitmaps, "", true,
               {5, false, "c:\\bitmaps", "10", true}, {kNone, "0", kNone, kNone, kNone},
               "Unable to write to PELMORA.Ini."});
  // The empty folder causes no write, which leaves the delay's default of 30 as the first one. The
  // motion step is not reached, so the dialog shows it on although 0 is stored.
  c.push_back({"ReadOnlyDelay", Section("Corvalen-Directory=\nCorvalen-Move=0\n"), bitmaps, "", true,
               {5, false, "c:\\", "30", true}, {kNone, kNone, "", kNone, "0"}, "Unable to write to PELMORA.Ini."});
  // A delay of 10 equals the start value, so the first write is the motion's. Move is already
  // unchecked when it fails, but the speed group is still enabled, hence the explicit true at the
  // end.
  c.push_back({"ReadOnlyMove", Section("Corvalen-Directory=\nCorvalen-Chg Delay=10\nCorvalen-Move=0\n"), bitmaps,
               "", true, {5, false, "c:\\", "10", false}, {kNone, kNone, "", "10", "0"},
               "Unable to write to PELMORA.Ini.", true});
  return c;
}

class ConfigLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ConfigLoad, ShowsWritesBackAndStops) {
  const LoadCase& t = GetParam();
  ConfigEnv e;
  for (const std::string& f : t.folders) e.Folder(f);
  testenv::WriteFile(e.C() / "bitmaps" / "x.bmp", "");  // only where c:\bitmaps exists
  if (!t.ini.empty()) e.SetIni(t.ini);
  // The file must be written before it is made read-only. The current folder is entered last, once
  // the folders exist, and then the dialog is opened.
  if (t.read_only) e.ReadOnlyIni();
  if (!t.cwd.empty()) e.EnterFolder(t.cwd);

  torveka::Tconfig& d = e.Open();

  EXPECT_EQ(d.speedscroll->Position(), t.shown.speed);
  EXPECT_EQ(d.Trail->Checked(), t.shown.trail);
  // Both folder controls must agree, including after a loading that stopped early.
  EXPECT_EQ(d.curdir->Directory(), t.shown.folder);
  EXPECT_EQ(d.Pictures->Directory(), t.shown.folder);
  EXPECT_EQ(d.chgdelay->Text(), t.shown.delay);
  EXPECT_EQ(d.Move->Checked(), t.shown.move);
  EXPECT_EQ(d.Center->Checked(), !t.shown.move);
  // The group follows the motion unless the row says otherwise.
  EXPECT_EQ(d.Moveops->Enabled(), t.group.value_or(t.shown.move));

  EXPECT_EQ(e.Key("Corvalen-Speed"), t.after.speed);
  EXPECT_EQ(e.Key("Corvalen-Trails"), t.after.trails);
  EXPECT_EQ(e.Key("Corvalen-Directory"), t.after.folder);
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), t.after.delay);
  EXPECT_EQ(e.Key("Corvalen-Move"), t.after.move);

  std::vector<std::string> boxes = e.BoxTexts();
  // The text after << is evaluated when the check fails, so front() is not called on an empty
  // list.
  if (t.box.empty()) EXPECT_TRUE(boxes.empty()) << boxes.front();
  else EXPECT_EQ(boxes, std::vector<std::string>{t.box});
}

// The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ConfigLoad, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LoadCase>& i) { return i.param.name; });

// After any failed loading the dialog still takes every change.
TEST(ConfigLoadFailure, TheDialogStaysUsable) {
  // One failure at the speed step and two at the folder step, one for a missing folder and one for
  // an unknown drive.
  for (const char* stored : {"Corvalen-Speed=99999\n", "Corvalen-Directory=c:\\gone\n",
                             "Corvalen-Directory=z:\\x\n"}) {
    ConfigEnv e;
    e.Folder("pics");
    e.SetIni(Section(stored));
    torveka::Tconfig& d = e.Open();
    ASSERT_EQ(e.BoxTexts().size(), 1u) << stored;
    // Drops the box from the loading, so that the empty list at the end speaks for the user's
    // changes alone.
    e.ClearBoxes();
    d.Trail->Click();
    d.chgdelay->UpClick();
    // The motion is on from the start, so it is switched off first; the later click on Move is
    // then a real change that writes "1".
    d.Center->Click();
    EXPECT_EQ(e.Key("Corvalen-Move"), "0") << stored;
    EXPECT_FALSE(d.Moveops->Enabled()) << stored;
    d.Move->Click();
    d.speedscroll->Scroll(vcl::TScrollCode::scBottom);
    d.curdir->SetDirectory("c:\\pics");
    EXPECT_EQ(e.Key("Corvalen-Trails"), "1") << stored;
    // The delay step was not reached in any of the three loadings, so one click up goes from the
    // start value of 10 to 11.
    EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "11") << stored;
    EXPECT_EQ(e.Key("Corvalen-Move"), "1") << stored;
    EXPECT_TRUE(d.Moveops->Enabled()) << stored;
    EXPECT_EQ(e.Key("Corvalen-Speed"), "10") << stored;
    EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\pics") << stored;
    EXPECT_TRUE(e.BoxTexts().empty()) << stored;
  }
}

// The dialog loads once: showing it again loads nothing.
TEST(ConfigLoadOnce, ASecondShowingLoadsNothing) {
  ConfigEnv e;
  // The empty folder key lets the loading pass the folder step. With no key the default folder
  // would be missing here, and the delay would not be loaded.
  e.SetIni(Section("Corvalen-Chg Delay=45\nCorvalen-Directory=\n"));
  torveka::Tconfig& d = e.Open();
  EXPECT_EQ(d.chgdelay->Text(), "45");
  // The new delay differs from the shown 45, so a second loading would be visible in the box.
  e.SetIni(Section("Corvalen-Chg Delay=20\nCorvalen-Directory=\n"));
  d.Show();
  EXPECT_EQ(d.chgdelay->Text(), "45");
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "20");
}

// A stored folder over 255 characters is a folder that does not exist: the
// loading stops there, and the stored text stays, byte for byte, until the
// user chooses a folder.
TEST(ConfigLoadLongFolder, KeepsTheStoredFolderUntilTheUserChoosesOne) {
  ConfigEnv e;
  e.Folder("bitmaps");  // the default folder is there to be taken
  // The path has 3 + 260 = 263 characters.
  const std::string ini = Section("Corvalen-Directory=c:\\" + std::string(260, 'x') + "\nCorvalen-Chg Delay=45\n");
  e.SetIni(ini);
  auto& d = e.Open();
  EXPECT_EQ(e.BoxTexts(), std::vector<std::string>{"Invalid filename."});
  EXPECT_EQ(e.Env().IniText(), ini);
  EXPECT_EQ(d.curdir->Directory(), "c:\\");
  EXPECT_EQ(d.chgdelay->Text(), "10");
  d.curdir->SetDirectory("c:\\bitmaps");
  EXPECT_EQ(e.Key("Corvalen-Directory"), "c:\\bitmaps");
  // Choosing a folder writes the folder key alone: the box still shows 10, but the stored delay of
  // 45 is kept.
  EXPECT_EQ(e.Key("Corvalen-Chg Delay"), "45");
}

}  // namespace
