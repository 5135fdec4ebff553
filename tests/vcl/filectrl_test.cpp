/*
 * Checks a linked folder list, drive box and file list as one unit, over temporary folders that
 * act as the drives. The tests lay out real files, load the three controls onto a form, then move
 * by path, by drive or by list entry. A change handler records the new folder together with what
 * the other two controls hold at that moment, so order is checked as well as outcome. Moving also
 * changes the working folder of the whole process, which the fixture therefore saves and restores
 * around each test.
 */
#include "platform/vcl/filectrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "support/environment.h"

namespace {

namespace fs = std::filesystem;
using testenv::Environment;
using testenv::TempDir;
using testenv::WriteFile;
using vcl::Ident;

// Gives an empty string when getcwd fails; chdir refuses an empty path, so TearDown then reports
// the failure.
std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// A form holding a folder list, its drive box and its file list, linked
// through the stored description as a dialog links them.
class FileControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read first: SetDirectory and some tests move the working folder of the whole
    // process, and later tests would inherit it.
    m_saved_cwd = Cwd();
    m_env = std::make_unique<Environment>();
    C() = m_env->DriveC();
  }
  void TearDown() override {
    // The form was created through the environment's App(), so the pointer is dropped before the
    // environment goes. The folder of d: lives on a little longer, since m_d is released only with
    // the fixture itself.
    m_form = nullptr;
    m_env.reset();
    if (chdir(m_saved_cwd.c_str()) != 0) ADD_FAILURE() << "cannot restore the working folder";
  }
  fs::path& C() { return m_c; }
  // Adds drive d: at a fresh folder.
  fs::path AddDriveD() {
    m_d = std::make_unique<TempDir>();
    std::string table = "c=" + m_c.string() + ";d=" + m_d->Path().string();
    // The last argument lets setenv replace the present value, which is why the table has to name
    // c: again beside d:. Tests call this before Build, so that both drives are known when the
    // drive box loads.
    setenv("PELMORA_DRIVES", table.c_str(), 1);
    return m_d->Path();
  }
  void Build(bool file_list_visible = true) {
    m_env->App().CreateForm(m_form);
    vcl::FormDesc d;
    d.class_name = "TForm";
    d.name = "probe";
    // The folder list names "files", which is created two entries later, so Load has to resolve
    // links to components further down the list.
    d.components = {
        {"TDirectoryListBox", "dirs", "", {{"FileList", Ident{"files"}}, {"ItemHeight", std::int64_t{16}}}},
        {"TDriveComboBox", "drives", "", {{"DirList", Ident{"dirs"}}}},
        {"TFileListBox", "files", "", {{"Mask", std::string("*.bmp")}, {"Visible", file_list_visible}}},
    };
    m_form->Load(d);
    dirs = dynamic_cast<vcl::TDirectoryListBox*>(m_form->FindComponent("dirs"));
    drives = dynamic_cast<vcl::TDriveComboBox*>(m_form->FindComponent("drives"));
    files = dynamic_cast<vcl::TFileListBox*>(m_form->FindComponent("files"));
    ASSERT_TRUE(dirs && drives && files);
    // Attached after Load, so the folder chosen while loading is not recorded and the three
    // vectors start empty.
    dirs->OnChange = [this](vcl::TObject*) {
      changes.push_back(dirs->Directory());
      // By the time the change is told, the linked controls follow.
      seen_drive.push_back(drives->Drive());
      seen_files.push_back(files->Directory());
    };
  }
  const std::vector<backend::RecordedBox>& Boxes() { return m_env->Backend().Boxes(); }

  vcl::TDirectoryListBox* dirs = nullptr;
  vcl::TDriveComboBox* drives = nullptr;
  vcl::TFileListBox* files = nullptr;
  // The handler adds one entry to each of the three vectors per change. Tests that clear only this
  // one leave the other two holding earlier entries, so indexes then no longer match.
  std::vector<std::string> changes;
  std::vector<char> seen_drive;
  std::vector<std::string> seen_files;

 private:
  std::string m_saved_cwd;
  std::unique_ptr<Environment> m_env;
  // Null unless the test calls AddDriveD.
  std::unique_ptr<TempDir> m_d;
  fs::path m_c;
  vcl::TForm* m_form = nullptr;
};

TEST_F(FileControls, StartsAtTheProgramsCurrentFolder) {
  fs::create_directories(C() / "Bitmaps" / "Old");
  // Has to come before Build, because the starting folder is taken from the process while the
  // controls load.
  ASSERT_EQ(chdir((C() / "Bitmaps").c_str()), 0);
  Build();
  EXPECT_EQ(dirs->Directory(), "c:\\bitmaps");
  EXPECT_EQ(files->Directory(), "c:\\bitmaps");
  EXPECT_EQ(drives->Drive(), 'c');
  // The list holds the root, then each folder on the way down, then the subfolders of the current
  // one. With c:\bitmaps current, index 0 is the root, 1 the current folder and 2 its child.
  EXPECT_EQ(dirs->Items(), (std::vector<std::string>{"c:\\", "bitmaps", "old"}));
  EXPECT_EQ(dirs->ItemIndex(), 1);
}

TEST_F(FileControls, OutsideEveryDriveStartsAtTheFirstDrivesRoot) {
  TempDir elsewhere;
  // This folder lies below no drive in the table, so it has no drive-letter path and the controls
  // fall back to the root of c:.
  ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
  Build();
  EXPECT_EQ(dirs->Directory(), "c:\\");
  EXPECT_EQ(dirs->ItemIndex(), 0);
}

TEST_F(FileControls, SettingAFolderMovesEverythingThenTellsTheChange) {
  fs::create_directories(C() / "Bitmaps");
  WriteFile(C() / "Bitmaps" / "one.bmp", "x");
  Build();
  // The upper case and the closing backslash must both be gone from the stored path.
  dirs->SetDirectory("C:\\BITMAPS\\");
  EXPECT_EQ(dirs->Directory(), "c:\\bitmaps");
  EXPECT_EQ(changes, (std::vector<std::string>{"c:\\bitmaps"}));
  // Recorded inside the handler, so this shows that the file list had already moved when the
  // change was told.
  EXPECT_EQ(seen_files, (std::vector<std::string>{"c:\\bitmaps"}));
  EXPECT_EQ(files->Items(), (std::vector<std::string>{"one.bmp"}));
  // The folder became the program's current folder.
  EXPECT_EQ(fs::path(Cwd()), fs::canonical(C() / "Bitmaps"));
}

TEST_F(FileControls, EmptyOrTheSameFolderInAnotherCaseChangesNothing) {
  fs::create_directories(C() / "pics");
  Build();
  dirs->SetDirectory("c:\\pics");
  // Drops the entry made by the move into c:\pics, so that anything found later comes from the
  // loop.
  changes.clear();
  std::string cwd = Cwd();
  for (const char* same : {"", "C:\\PICS", "c:\\Pics"}) {
    dirs->SetDirectory(same);
    EXPECT_EQ(dirs->Directory(), "c:\\pics") << same;
  }
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(Cwd(), cwd);
}

// A path that SetDirectory refuses, with the exact text of the exception. The text has no closing
// full stop here; the message boxes checked further down add one.
struct BadFolder {
  const char* path;
  const char* message;
};

class FileControlsBadFolder : public FileControls, public ::testing::WithParamInterface<BadFolder> {};

TEST_P(FileControlsBadFolder, RaisesAndChangesNothing) {
  fs::create_directories(C() / "pics");
  fs::create_directories(C() / "Bitmaps");
  WriteFile(C() / "afile", "x");
  Build(false);
  // Starts from a folder other than the root, so that falling back to the root would be noticed as
  // a change.
  dirs->SetDirectory("c:\\bitmaps");
  changes.clear();
  std::string cwd = Cwd();
  try {
    dirs->SetDirectory(GetParam().path);
    // FAIL leaves the test at once, so the checks after the try block run only when the expected
    // exception was caught.
    FAIL() << "no error for " << GetParam().path;
  } catch (const win::EInOutError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
    EXPECT_STREQ(e.ClassName(), "EInOutError");
  }
  EXPECT_EQ(dirs->Directory(), "c:\\bitmaps");
  EXPECT_EQ(files->Directory(), "c:\\bitmaps");
  EXPECT_EQ(drives->Drive(), 'c');
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(Cwd(), cwd);
}

// A drive outside the table is told apart from a bad folder on a known drive. The latter covers a
// missing last part, a missing middle part, a plain file, and a path that climbs out of an
// existing folder into a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, FileControlsBadFolder,
                         ::testing::Values(BadFolder{"q:\\pics", "Invalid drive"},
                                           BadFolder{"q:", "Invalid drive"},
                                           BadFolder{"c:\\missing", "Invalid filename"},
                                           BadFolder{"c:\\missing\\pics", "Invalid filename"},
                                           BadFolder{"c:\\afile", "Invalid filename"},
                                           BadFolder{"c:\\pics\\..\\nothing", "Invalid filename"}));

TEST_F(FileControls, AnotherDriveSwitchesTheDriveBoxBeforeTheChange) {
  fs::path d = AddDriveD();
  fs::create_directories(d / "Art");
  WriteFile(d / "Art" / "x.BMP", "x");
  Build();
  EXPECT_EQ(drives->Items(), (std::vector<std::string>{"c:", "d:"}));
  dirs->SetDirectory("d:\\art");
  // Taken inside the handler: the drive box already showed d: when the change was told.
  EXPECT_EQ(seen_drive, (std::vector<char>{'d'}));
  EXPECT_EQ(drives->Drive(), 'd');
  EXPECT_EQ(drives->ItemIndex(), 1);
  EXPECT_EQ(files->Items(), (std::vector<std::string>{"x.bmp"}));
}

TEST_F(FileControls, ChoosingADriveGoesToItsCurrentFolder) {
  fs::path d = AddDriveD();
  fs::create_directories(C() / "pics");
  Build();
  // Drive d: has not been visited yet, so choosing it leads to its root.
  drives->Choose(1);
  EXPECT_EQ(dirs->Directory(), "d:\\");
  fs::create_directories(d / "art");
  dirs->SetDirectory("d:\\art");
  dirs->SetDirectory("c:\\pics");
  // From here each drive has a folder to return to, d:\art and c:\pics, and only the two choices
  // below are to be counted.
  changes.clear();
  drives->Choose(1);  // d: remembers its folder
  EXPECT_EQ(dirs->Directory(), "d:\\art");
  drives->Choose(0);
  EXPECT_EQ(dirs->Directory(), "c:\\pics");
  EXPECT_EQ(changes, (std::vector<std::string>{"d:\\art", "c:\\pics"}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FileControls, ChoosingADriveThatIsGoneShowsTheErrorAndChangesNothing) {
  fs::path d = AddDriveD();
  Build();
  // The folder goes after the box was filled, so entry 1 is still offered although nothing is
  // behind it.
  fs::remove_all(d);
  drives->Choose(1);
  // Choosing from the box shows the error in a message box and does not throw, unlike a direct
  // SetDirectory call.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Invalid drive.");
  EXPECT_EQ(Boxes()[0].caption, "Torveka");
  EXPECT_EQ(dirs->Directory(), "c:\\");
  EXPECT_EQ(drives->Drive(), 'c');
  EXPECT_TRUE(changes.empty());
}

TEST_F(FileControls, OpeningEntriesWalksDownAndUp) {
  fs::create_directories(C() / "a" / "b" / "c");
  fs::create_directories(C() / "a" / "b" / "d");
  Build();
  dirs->SetDirectory("c:\\a\\b");
  EXPECT_EQ(dirs->Items(), (std::vector<std::string>{"c:\\", "a", "b", "c", "d"}));
  // Indexes refer to the list as it stands: 4 is "d" below c:\a\b. After that move the list is
  // c:\, a, b, d, so 1 leads up to c:\a and 0 to the root.
  dirs->Open(4);
  EXPECT_EQ(dirs->Directory(), "c:\\a\\b\\d");
  dirs->Open(1);
  EXPECT_EQ(dirs->Directory(), "c:\\a");
  dirs->Open(0);
  EXPECT_EQ(dirs->Directory(), "c:\\");
  dirs->Open(99);  // nothing there
  EXPECT_EQ(dirs->Directory(), "c:\\");
  EXPECT_EQ(changes, (std::vector<std::string>{"c:\\a\\b", "c:\\a\\b\\d", "c:\\a", "c:\\"}));
}

TEST_F(FileControls, OpeningAFolderThatVanishedShowsTheError) {
  fs::create_directories(C() / "a" / "gone");
  Build();
  dirs->SetDirectory("c:\\a");
  fs::remove(C() / "a" / "gone");
  // Entry 2 is "gone", after the root and "a"; the list was read before the folder was removed.
  dirs->Open(2);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Invalid filename.");
  EXPECT_EQ(dirs->Directory(), "c:\\a");
}

// Needs a file system that tells case apart; elsewhere the two names would be one folder.
TEST_F(FileControls, CaseTwinsAreListedOnceAndTheListedOneIsEntered) {
  fs::create_directories(C() / "Pics");
  fs::create_directories(C() / "pics");
  WriteFile(C() / "pics" / "lower.bmp", "x");
  WriteFile(C() / "Pics" / "mixed.bmp", "x");
  Build();
  EXPECT_EQ(dirs->Items(), (std::vector<std::string>{"c:\\", "pics"}));
  // The folder shown is the one its name opens, so the list, the current
  // folder and the stored path all mean the same folder.
  dirs->SetDirectory("c:\\Pics");
  EXPECT_EQ(dirs->Directory(), "c:\\pics");
  EXPECT_EQ(fs::path(Cwd()).filename(), "pics");
  EXPECT_EQ(files->Items(), (std::vector<std::string>{"lower.bmp"}));
}

TEST_F(FileControls, WithoutAnExactNameTheSmallestTwinIsEntered) {
  fs::create_directories(C() / "Pics");
  fs::create_directories(C() / "PICS");
  Build();
  dirs->SetDirectory("c:\\pics");
  // Neither twin is spelt "pics", so byte order decides: 'I' sorts before 'i', which puts "PICS"
  // ahead of "Pics".
  EXPECT_EQ(fs::path(Cwd()).filename(), "PICS");
}

TEST_F(FileControls, TheMaskIgnoresCaseAndOddNamesAreLeftOut) {
  fs::path p = C() / "pics";
  // A folder whose name fits the mask; it must not appear among the files.
  fs::create_directories(p / "folder.bmp");
  for (const char* name : {"b.BMP", "a.bmp", "c.Bmp", "d.txt", "e.bmpx", "noext", "with blank.bmp",
                           "\xc3\x9c" "ber Gr\xc3\xb6\xc3\x9f" "e.BMP", "UPPER CASE.BMP", "bad:colon.bmp",
                           "back\\slash.bmp", "\x01" "ctl.bmp", "\xff" "latin1.bmp", ".bmp"})
    WriteFile(p / name, "x");
  Build();
  dirs->SetDirectory("c:\\pics");
  // Of the 14 names, four are left out under any mask: those with a colon, a backslash, a control
  // character or invalid UTF-8. Three of the other ten do not end in .bmp, which leaves 7. With
  // *.* all ten appear, "noext" included although it has no dot.
  EXPECT_EQ(files->Count(), 7);
  EXPECT_EQ(files->Items(),
            (std::vector<std::string>{".bmp", "a.bmp", "b.bmp", "c.bmp", "upper case.bmp", "with blank.bmp",
                                      "\xc3\xbc" "ber gr\xc3\xb6\xc3\x9f" "e.bmp"}));
  files->Mask = "*.*";
  EXPECT_EQ(files->Count(), 10);  // the new mask takes effect at the next use
}

// The first use reads the folder and keeps the result. Setting the folder on the file list itself
// reads it again even when the path is the same, whereas the folder list ignores a repeated path.
TEST_F(FileControls, AHiddenListReadsItsFolderAtFirstUseOnly) {
  fs::path p = C() / "pics";
  fs::create_directories(p);
  WriteFile(p / "one.bmp", "x");
  Build(false);
  dirs->SetDirectory("c:\\pics");
  WriteFile(p / "two.bmp", "x");  // before the first use: a candidate
  EXPECT_EQ(files->Count(), 2);
  WriteFile(p / "three.bmp", "x");  // after it: not listed
  EXPECT_EQ(files->Count(), 2);
  files->SetDirectory("c:\\pics");
  EXPECT_EQ(files->Count(), 3);
}

TEST_F(FileControls, FileNameJoinsFolderAndSelectedItem) {
  fs::create_directories(C() / "pics");
  WriteFile(C() / "root.bmp", "x");
  WriteFile(C() / "pics" / "a.bmp", "x");
  WriteFile(C() / "pics" / "b.bmp", "x");
  Build(false);
  EXPECT_EQ(files->FileName(), "");  // nothing selected
  files->SetItemIndex(0);
  // The root already ends in a backslash, so none is added; for c:\pics one is put between folder
  // and name.
  EXPECT_EQ(files->FileName(), "c:\\root.bmp");
  dirs->SetDirectory("c:\\pics");
  // Moving to another folder drops the selection, since the old index would point at an unrelated
  // file.
  EXPECT_EQ(files->ItemIndex(), -1);
  files->SetItemIndex(1);
  EXPECT_EQ(files->FileName(), "c:\\pics\\b.bmp");
  files->SetItemIndex(2);  // beyond the list
  EXPECT_EQ(files->ItemIndex(), -1);
  EXPECT_EQ(files->FileName(), "");
  files->SetItemIndex(-5);
  EXPECT_EQ(files->ItemIndex(), -1);
}

TEST_F(FileControls, ThousandsOfFilesAreListed) {
  fs::path p = C() / "many";
  fs::create_directories(p);
  for (int i = 0; i < 5000; ++i) WriteFile(p / ("Picture " + std::to_string(i) + ".BMP"), "");
  for (int i = 0; i < 300; ++i) WriteFile(p / ("note " + std::to_string(i) + ".txt"), "");
  Build();
  dirs->SetDirectory("c:\\many");
  EXPECT_EQ(files->Count(), 5000);
  files->SetItemIndex(4999);
  // Names sort as text, not by number, so "picture 999" comes after "picture 4999" and is the last
  // of the 5000.
  EXPECT_EQ(files->FileName(), "c:\\many\\picture 999.bmp");
}

TEST_F(FileControls, AtMost32767NamesAreKept) {
  fs::path p = C() / "huge";
  fs::create_directories(p);
  const int total = vcl::TFileListBox::kMaxItems + 10;
  for (int i = 0; i < total; ++i) {
    char name[32];
    // Zero padding makes text order equal number order. The last kept item is then 032766.bmp,
    // which shows that the ten names dropped are the highest, in whatever order the folder returns
    // them.
    snprintf(name, sizeof name, "%06d.bmp", i);
    WriteFile(p / name, "");
  }
  Build(false);
  dirs->SetDirectory("c:\\huge");
  EXPECT_EQ(files->Count(), 32767);
  files->SetItemIndex(32766);
  EXPECT_EQ(files->FileName(), "c:\\huge\\032766.bmp");
}

TEST_F(FileControls, AMissingLinkFailsTheLoad) {
  vcl::TForm* form = nullptr;
  // Reaches the application through the global pointer, which is available because SetUp has
  // already made the environment.
  vcl::Application->CreateForm(form);
  vcl::FormDesc d;
  d.class_name = "TForm";
  d.name = "broken";
  d.components = {{"TDirectoryListBox", "dirs", "", {{"FileList", Ident{"nowhere"}}}}};
  EXPECT_THROW(form->Load(d), win::EReadError);
}

}  // namespace
