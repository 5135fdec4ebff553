// DOS drives and paths over a real folder tree.
#include "platform/win/dospath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/win/exceptions.h"
#include "win/support/tempdir.h"

namespace {

using Names = std::vector<std::string>;

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The working folder belongs to the whole process, so it is kept here and put back in TearDown
    // for the tests that follow.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_cwd = cwd;
    // Parents come before their children, as mkdir makes one level at a time. Pics and PICS differ
    // in case alone, so the host's file system has to tell them apart.
    for (const char* dir : {"c", "c/Bitmaps", "c/Bitmaps/Sub", "c/Bitmaps/sub2", "c/Pics", "c/PICS",
                            "c/Mixed", "d", "d/Data", "d/Data/Deep", "outside"})
      ASSERT_EQ(mkdir((m_dir / dir).c_str(), 0755), 0) << dir;
    for (const char* file : {"c/Bitmaps/A.BMP", "c/Bitmaps/b.bmp", "c/Bitmaps/C.Bmp",
                             "c/Bitmaps/notes.txt", "c/Bitmaps/README"})
      testsupport::WriteFile(m_dir / file, "x");
    // Drive z covers the whole host tree, so a path below c or d lies on two drives, and the tests
    // can see which one is chosen.
    m_env.Set("PELMORA_DRIVES", "c=" + (m_dir / "c") + ";d=" + (m_dir / "d") + ";z=/");
    // Keeps the folders that the default drive table creates inside the temporary tree.
    m_env.Set("XDG_DATA_HOME", m_dir / "data");
    ASSERT_EQ(chdir((m_dir / "c").c_str()), 0);
  }
  // Runs before the members are destroyed, so the process has left the temporary tree by the time
  // m_dir goes away.
  void TearDown() override { ASSERT_EQ(chdir(m_cwd.c_str()), 0); }
  std::string Host(const std::string& rel) const { return m_dir / rel; }

  std::string m_cwd;
  testsupport::TempDir m_dir;
  testsupport::ScopedEnv m_env;
};

TEST_F(DosPathTest, TheDriveTableComesFromTheVariableSortedAndChecked) {
  struct Case {
    // A bad entry is dropped by itself and the rest of the table stays. Letters come out in lower
    // case without their colon, and a root loses its closing slash unless it is "/" itself.
    std::string table;
    std::string expected;  // letter=root, ...
  } cases[] = {
      {"d=" + Host("d") + ";c=" + Host("c"), "c=" + Host("c") + ",d=" + Host("d")},
      {"C:=" + Host("c") + "/", "c=" + Host("c")},
      {"c=" + Host("c") + ";c=" + Host("d"), "c=" + Host("c")},  // the first one given wins
      {"c=" + Host("missing") + ";d=" + Host("d"), "d=" + Host("d")},
      {"c=relative;1=" + Host("c") + ";cc=" + Host("c") + ";junk;;e=" + Host("d"), "e=" + Host("d")},
      {"c=" + Host("c/Bitmaps/A.BMP"), ""},  // a file is no drive
      {"z=/", "z=/"},
  };
  for (const Case& c : cases) {
    // The table is set anew for each case, so DosDrives has to read the variable at every call and
    // cannot keep an earlier result.
    m_env.Set("PELMORA_DRIVES", c.table);
    std::string got;
    for (const win::DosDrive& d : win::DosDrives())
      got += (got.empty() ? "" : ",") + std::string(1, d.letter) + "=" + d.root;
    EXPECT_EQ(got, c.expected) << c.table;
  }
}

TEST_F(DosPathTest, TheDefaultTableMakesDriveCWithItsBitmapsFolder) {
  // Removes the variable altogether, which is what brings in the default table; an unusable value
  // gives an empty one instead.
  m_env.Set("PELMORA_DRIVES", std::nullopt);
  std::vector<win::DosDrive> drives = win::DosDrives();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'c');
  EXPECT_EQ(drives[0].root, Host("data/pelmora/c"));
  EXPECT_EQ(drives[1].letter, 'z');
  EXPECT_EQ(drives[1].root, "/");
  struct stat st;
  ASSERT_EQ(stat(Host("data/pelmora/c/bitmaps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Made on the first run only: a removed bitmaps folder stays removed.
  ASSERT_EQ(rmdir(Host("data/pelmora/c/bitmaps").c_str()), 0);
  // The call is made for its effect on the disk: drive c's root still exists, so the folder inside
  // must not be made again.
  win::DosDrives();
  EXPECT_FALSE(testsupport::Exists(Host("data/pelmora/c/bitmaps")));
}

struct ResolveCase {
  std::string path;
  win::DosError error;
  std::string host;  // relative to the temporary folder
  std::string dos;
};

TEST_F(DosPathTest, ResolvesFoldersWithoutRegardToCase) {
  using E = win::DosError;
  // Each part of a path is looked up on the disk, so "missing\\.." fails although the two would
  // cancel out. Among names that differ in case alone an exact match wins, then the smallest by
  // bytes: "PICS" comes before "Pics" because 'I' is 0x49 and 'i' is 0x69. The DOS form is in
  // lower case whatever was asked.
  const ResolveCase cases[] = {
      {"c:\\bitmaps", E::kNone, "c/Bitmaps", "c:\\bitmaps"},
      {"C:\\BITMAPS\\", E::kNone, "c/Bitmaps", "c:\\bitmaps"},
      {"c:/bitmaps/sub", E::kNone, "c/Bitmaps/Sub", "c:\\bitmaps\\sub"},
      {"c:\\", E::kNone, "c", "c:\\"},
      {"C:", E::kNone, "c", "c:\\"},  // drive c's current folder: the working one
      {"c:\\bitmaps\\..\\bitmaps\\.\\sub\\..", E::kNone, "c/Bitmaps", "c:\\bitmaps"},
      {"c:\\..\\..\\bitmaps", E::kNone, "c/Bitmaps", "c:\\bitmaps"},  // ".." stops at the root
      {"D:\\DATA\\deep", E::kNone, "d/Data/Deep", "d:\\data\\deep"},
      {"bitmaps", E::kNone, "c/Bitmaps", "c:\\bitmaps"},  // from the current folder
      {"\\bitmaps\\sub2", E::kNone, "c/Bitmaps/sub2", "c:\\bitmaps\\sub2"},
      {"", E::kNone, "c", "c:\\"},
      {"pics", E::kNone, "c/PICS", "c:\\pics"},  // no exact match: the byte-wise smallest
      {"piCS", E::kNone, "c/PICS", "c:\\pics"},
      {"Pics", E::kNone, "c/Pics", "c:\\pics"},  // an exact match first
      {"PICS", E::kNone, "c/PICS", "c:\\pics"},
      {"q:\\bitmaps", E::kInvalidDrive, "", ""},
      {"e:", E::kInvalidDrive, "", ""},
      {"c:\\missing", E::kInvalidFilename, "", ""},
      {"c:\\missing\\..\\bitmaps", E::kInvalidFilename, "", ""},
      {"c:\\bitmaps\\a.bmp", E::kInvalidFilename, "", ""},  // a file is no folder
      {"c:\\bitmaps\\a.bmp\\x", E::kInvalidFilename, "", ""},
      {"c:\\bit*", E::kInvalidFilename, "", ""},
      {std::string("c:\\bit\x01maps"), E::kInvalidFilename, "", ""},
  };
  for (const ResolveCase& c : cases) {
    win::DosResolved r = win::ResolveDosFolder(c.path);
    EXPECT_EQ(r.error, c.error) << c.path;
    EXPECT_EQ(r.ok(), c.error == E::kNone) << c.path;
    // The host and DOS paths are compared on success alone; the failing cases leave them empty in
    // the table without a claim about the result.
    if (c.error == E::kNone) {
      EXPECT_EQ(r.host, c.host == "c" ? Host("c") : Host(c.host)) << c.path;
      EXPECT_EQ(r.dos, c.dos) << c.path;
    }
  }
}

TEST_F(DosPathTest, AHostPathBeginningWithASlashLiesOnTheDriveThatHoldsIt) {
  // A leading slash marks a host path here, since the folder is found as written and not looked
  // for on the current drive.
  win::DosResolved r = win::ResolveDosFolder(Host("c/Bitmaps"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.dos, "c:\\bitmaps");  // the closest drive, not z:
  r = win::ResolveDosFolder(Host("outside"));
  EXPECT_TRUE(r.ok());
  // Built from the real path, as the temporary folder's name is not known beforehand: slashes turn
  // round and letters become lower case.
  EXPECT_EQ(r.dos, "z:" + [&] {
    std::string s = Host("outside");
    for (char& ch : s) ch = ch == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }());
  EXPECT_EQ(win::ResolveDosFolder(Host("nothing")).error, win::DosError::kInvalidFilename);
  // With z gone no drive holds the folder. It still exists, so the error is about the drive and
  // not the name.
  m_env.Set("PELMORA_DRIVES", "c=" + Host("c"));
  EXPECT_EQ(win::ResolveDosFolder(Host("outside")).error, win::DosError::kInvalidDrive);
  EXPECT_EQ(win::ResolveDosFolder("z:\\").error, win::DosError::kInvalidDrive);
}

TEST_F(DosPathTest, ResolvesFiles) {
  win::DosResolved r = win::ResolveDosFile("c:\\bitmaps\\a.bmp");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.host, Host("c/Bitmaps/A.BMP"));
  EXPECT_EQ(r.dos, "c:\\bitmaps\\a.bmp");
  EXPECT_EQ(win::ResolveDosFile("C:\\Bitmaps\\C.BMP").host, Host("c/Bitmaps/C.Bmp"));
  // A folder is no file, just as a file is no folder in ResolveDosFolder.
  EXPECT_EQ(win::ResolveDosFile("c:\\bitmaps\\sub").error, win::DosError::kInvalidFilename);
  EXPECT_EQ(win::ResolveDosFile("c:\\bitmaps\\none.bmp").error, win::DosError::kInvalidFilename);
  EXPECT_EQ(win::ResolveDosFile("c:\\").error, win::DosError::kInvalidFilename);
  EXPECT_EQ(win::ResolveDosFile("x:\\a.bmp").error, win::DosError::kInvalidDrive);
}

TEST_F(DosPathTest, HostFoldersTurnIntoTheirDosForm) {
  struct Case {
    std::string host;
    std::optional<std::string> dos;
  } cases[] = {
      {Host("c"), "c:\\"},
      {Host("c") + "/", "c:\\"},
      {Host("c/Bitmaps/Sub"), "c:\\bitmaps\\sub"},
      {Host("d/Data"), "d:\\data"},
      {Host("c/./Bitmaps/../Pics"), "c:\\pics"},
      {Host("c/gone/../Pics/./new"), "c:\\pics\\new"},  // not there: taken as written
      {"relative", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(win::HostToDos(c.host), c.dos) << c.host;
  // A backslash is an ordinary character in a host name but separates folders in a DOS path, so
  // this folder has no DOS form.
  ASSERT_EQ(mkdir(Host("c/back\\slash").c_str(), 0755), 0);
  EXPECT_EQ(win::HostToDos(Host("c/back\\slash")), std::nullopt);
  EXPECT_EQ(win::HostToDos("/"), "z:\\");
  m_env.Set("PELMORA_DRIVES", "c=" + Host("c"));
  EXPECT_EQ(win::HostToDos(Host("outside")), std::nullopt);
}

TEST_F(DosPathTest, TheCurrentFolderIsTheWorkingFolderInDosForm) {
  EXPECT_EQ(win::CurrentDosFolder(), "c:\\");
  // The folder is changed behind the library's back, so CurrentDosFolder has to ask the process
  // and not rely on what was set through it.
  ASSERT_EQ(chdir(Host("c/Bitmaps/Sub").c_str()), 0);
  EXPECT_EQ(win::CurrentDosFolder(), "c:\\bitmaps\\sub");
  EXPECT_EQ(win::ResolveDosFolder("..").dos, "c:\\bitmaps");
  ASSERT_EQ(chdir(Host("outside").c_str()), 0);
  EXPECT_EQ(win::CurrentDosFolder().substr(0, 3), "z:\\");
  // The working folder is still "outside", which neither drive holds now.
  m_env.Set("PELMORA_DRIVES", "d=" + Host("d") + ";e=" + Host("c"));
  EXPECT_EQ(win::CurrentDosFolder(), "d:\\");  // held by no drive: the first drive's root
}

TEST_F(DosPathTest, MakingAFolderCurrentChangesIntoItAndIsRememberedPerDrive) {
  win::SetCurrentDosFolder("C:\\BITMAPS");
  EXPECT_EQ(win::CurrentDosFolder(), "c:\\bitmaps");
  // The process itself has to change folder, and to the name as it is spelled on the disk.
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), Host("c/Bitmaps"));
  EXPECT_EQ(win::ResolveDosFolder("sub").dos, "c:\\bitmaps\\sub");
  // Drive d has not been entered yet, so its current folder is its root. "d:data" has no backslash
  // after the colon and starts from there.
  EXPECT_EQ(win::DriveCurrentDosFolder('d'), "d:\\");
  EXPECT_EQ(win::ResolveDosFolder("d:data").dos, "d:\\data");
  win::SetCurrentDosFolder("d:\\data\\deep");
  EXPECT_EQ(win::DriveCurrentDosFolder('C'), "c:\\bitmaps");
  EXPECT_EQ(win::DriveCurrentDosFolder('d'), "d:\\data\\deep");
  // Drive c is no longer the current one, yet "c:sub2" starts from the folder remembered for it,
  // c:\bitmaps, and not from its root.
  EXPECT_EQ(win::ResolveDosFolder("c:sub2").dos, "c:\\bitmaps\\sub2");
  // A remembered folder that went away falls back to the root.
  ASSERT_EQ(rmdir(Host("c/Bitmaps/Sub").c_str()), 0);
  // Drive c has to remember sub2 and then be left for d, so that the folder removed next is a
  // remembered one and not the working folder.
  win::SetCurrentDosFolder("c:\\bitmaps\\sub2");
  win::SetCurrentDosFolder("d:\\");
  ASSERT_EQ(rmdir(Host("c/Bitmaps/sub2").c_str()), 0);
  EXPECT_EQ(win::DriveCurrentDosFolder('c'), "c:\\");
}

TEST_F(DosPathTest, AFolderThatCannotBeEnteredRaisesAndChangesNothing) {
  struct Case {
    std::string path, message;
  } cases[] = {{"q:\\", "Invalid drive"},
               {"c:\\nothing", "Invalid filename"},
               {"c:\\bitmaps\\b.bmp", "Invalid filename"}};
  for (const Case& c : cases) {
    try {
      win::SetCurrentDosFolder(c.path);
      ADD_FAILURE() << c.path << " was entered";
    } catch (const win::EInOutError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.path;
      EXPECT_STREQ(e.ClassName(), "EInOutError");
    }
    // Checked after each failure: the process is still where SetUp put it, so the next case starts
    // from the same folder.
    EXPECT_EQ(win::CurrentDosFolder(), "c:\\");
  }
  EXPECT_STREQ(win::DosErrorMessage(win::DosError::kInvalidDrive), "Invalid drive");
  EXPECT_STREQ(win::DosErrorMessage(win::DosError::kInvalidFilename), "Invalid filename");
}

TEST_F(DosPathTest, ListsFoldersAndFilesAsDosNames) {
  // Two of these names are to be listed: a.bmp, a twin of A.BMP, and the one with the accented
  // letter. The others hold a separator, a colon, a control character or bytes that are not valid
  // UTF-8, and are left out.
  for (const char* odd : {"c/Bitmaps/back\\slash.bmp", "c/Bitmaps/co:lon.bmp", "c/Bitmaps/tab\t.bmp",
                          "c/Bitmaps/bad\xff.bmp", "c/Bitmaps/del\x7f.bmp", "c/Bitmaps/a.bmp",
                          "c/Bitmaps/caf\xc3\xa9.bmp", "c/Bitmaps/over\xc0\xaf.bmp"})
    testsupport::WriteFile(m_dir / odd, "x");
  // Entries are sorted by what they lead to. The pipe is neither file nor folder and is left out,
  // as is the broken link; a link to a file counts as a file and a link to a folder as a folder.
  ASSERT_EQ(mkfifo(Host("c/Bitmaps/pipe.bmp").c_str(), 0644), 0);
  ASSERT_EQ(symlink("A.BMP", Host("c/Bitmaps/link.bmp").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Host("c/Bitmaps/broken.bmp").c_str()), 0);
  ASSERT_EQ(symlink("Sub", Host("c/Bitmaps/linked").c_str()), 0);

  win::DosListing l = win::ListDosFolder("C:\\Bitmaps\\");
  EXPECT_EQ(l.error, win::DosError::kNone);
  // Names are given in lower case and sorted in that form. The parent folder is not among them.
  EXPECT_EQ(l.folders, (Names{"linked", "sub", "sub2"}));
  EXPECT_EQ(l.files, (Names{"a.bmp", "b.bmp", "c.bmp", "caf\xc3\xa9.bmp", "link.bmp", "notes.txt", "readme"}));
  // "a.bmp" stands for the exact-case file, which the list shows once.
  EXPECT_EQ(win::ResolveDosFile("c:\\bitmaps\\a.bmp").host, Host("c/Bitmaps/a.bmp"));

  // Pics and PICS have the same shown name and appear once.
  EXPECT_EQ(win::ListDosFolder("c:\\").folders, (Names{"bitmaps", "mixed", "pics"}));
  EXPECT_EQ(win::ListDosFolder("c:\\mixed").files, Names{});
  EXPECT_EQ(win::ListDosFolder("q:\\").error, win::DosError::kInvalidDrive);
  EXPECT_EQ(win::ListDosFolder("c:\\none").error, win::DosError::kInvalidFilename);
}

TEST(DosMaskTest, MatchesWithoutRegardToCase) {
  // A question mark stands for exactly one character and a star for none or more. "*.*" is
  // special: it also matches "readme", which has no dot. An empty mask does not match "a".
  struct Case {
    std::string name, mask;
    bool match;
  } cases[] = {
      {"a.bmp", "*.bmp", true},     {"A.BMP", "*.bmp", true},      {"a.bmp.txt", "*.bmp", false},
      {"x.bmpx", "*.bmp", false},   {"bmp", "*.bmp", false},       {".bmp", "*.bmp", true},
      {"a.b.bmp", "*.bmp", true},   {"readme", "*.*", true},       {"a.txt", "*.*", true},
      {"abc", "a?c", true},         {"ac", "a?c", false},          {"pic1.bmp", "pic?.BMP", true},
      {"anything", "*", true},      {"", "*", true},               {"a", "", false},
      {"aXbXc", "*b*c", true},      {"aaab", "*a*b", true},        {"ab", "*a*b*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::MatchDosMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(DosNameTest, KeepsOutWhatADosPathCannotCarry) {
  // Valid UTF-8 of two, three and four bytes is accepted. Refused are a control character in two
  // bytes (C2 85), a lone lead byte, an overlong form (C0 AF), a surrogate (ED A0 80) and a value
  // above U+10FFFF (F4 90 80 80).
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"pic.bmp", true},      {"with space", true},     {"caf\xc3\xa9", true},    {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true}, {"", false},          {"a\\b", false},          {"c:x", false},
      {"a\x01", false},       {"a\x7f", false},         {"\xc2\x85", false},      {"\xff", false},
      {"\xc3", false},        {"\xc0\xaf", false},      {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(win::IsDosName(c.name), c.ok) << c.name;
}

}  // namespace

namespace {

// Letters beyond ASCII are shown in lower case and matched without regard
// to case like any other; names that only differ so are twins.
TEST_F(DosPathTest, NonAsciiLettersFoldLikeOthers) {
  const std::string upper = "c/\xc3\x84rger \xc3\x89t\xc3\x89";   // "Ärger ÉtÉ"
  ASSERT_EQ(mkdir(Host(upper).c_str(), 0755), 0);
  // The literal is split because B and E are hex digits and would otherwise be read as part of the
  // escape before them.
  testsupport::WriteFile(m_dir / (upper + "/\xc3\x9c" "BER.BMP"), "x");  // "ÜBER.BMP"
  testsupport::WriteFile(m_dir / (upper + "/\xc3\xbc" "ber.bmp"), "x");  // "über.bmp"
  testsupport::WriteFile(m_dir / (upper + "/Stra\xc3\x9f" "e.bmp"), "x");  // ß has no capital here
  const std::string dos = "c:\\\xc3\xa4rger \xc3\xa9t\xc3\xa9";
  // The folder's name on the disk has both cases, so neither spelling matches it exactly and both
  // have to be folded.
  for (const std::string& asked : {dos, std::string("C:\\\xc3\x84RGER \xc3\x89T\xc3\x89")}) {
    win::DosResolved r = win::ResolveDosFolder(asked);
    ASSERT_TRUE(r.ok()) << asked;
    EXPECT_EQ(r.host, Host(upper));
    EXPECT_EQ(r.dos, dos);
  }
  win::DosListing l = win::ListDosFolder(dos);
  // Two names for three files, as the twins share one. The order is by bytes: 's' is 0x73 and
  // comes before 0xC3.
  EXPECT_EQ(l.files, (Names{"stra\xc3\x9f" "e.bmp", "\xc3\xbc" "ber.bmp"}));
  // The shown name opens the exact-case twin.
  EXPECT_EQ(win::ResolveDosFile(dos + "\\\xc3\xbc" "ber.bmp").host, Host(upper + "/\xc3\xbc" "ber.bmp"));
}

}  // namespace
