// The private-profile functions on real files in a temporary Windows
// directory.
#include "platform/win/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "win/support/tempdir.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The capitals matter: the lock beside this file has a lower-case name, and one test puts other
// spellings of the name in its place.
constexpr const char* kIni = "PELMORA.Ini";
constexpr const char* kSaver = "Screen Saver";

// Each test gets its own folder and points PELMORA_WINDIR at it, so the bare name kIni leads there
// and not to the user's real settings. The helpers go to the file directly, not through the
// profile functions, so a test compares the bytes on disk with what those functions report.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env.Set("PELMORA_WINDIR", m_dir.Path().string());
    // The fault hook is set through a free function, not held by the fixture, so it is cleared on
    // both sides of a test. One left behind would fail the writes of the next test.
    win::SetProfileFaultForTesting(nullptr);
  }
  void TearDown() override { win::SetProfileFaultForTesting(nullptr); }
  std::string IniPath() const { return m_dir / kIni; }
  std::string Ini() const { return ReadFile(IniPath()); }
  void SetIni(const std::string& text) const { WriteFile(IniPath(), text); }
  // Names in the folder other than the settings file and its lock.
  std::vector<std::string> Leftovers() const {
    // The order of directory entries is unspecified, so a test that compares the whole list sorts
    // it first. Subfolders and other spellings of the settings file count as leftovers too.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path().string())) {
      std::string n = e.path().filename().string();
      if (n != kIni && n != ".pelmora.ini.lock") names.push_back(n);
    }
    return names;
  }

  // Members go in reverse order of declaration: m_env is destroyed first, while the folder it
  // names still exists.
  testsupport::TempDir m_dir;
  testsupport::ScopedEnv m_env;
};

// Three folder levels are missing here, so the write has to make them all. The key is spelled in
// the new file just as the caller gave it.
TEST_F(ProfileTest, MissingFileReadsNothingAndFirstWriteCreatesFolderFileSectionAndKey) {
  std::string nested = m_dir / "not/yet/there";
  m_env.Set("PELMORA_WINDIR", nested);
  // A missing file gives nullopt, which differs from the empty string that a key with nothing
  // after its equals sign gives.
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "Vessaro-Speed", kIni), std::nullopt);
  EXPECT_FALSE(testsupport::Exists(nested));  // reads create nothing
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "Vessaro-Speed", "7", kIni));
  EXPECT_EQ(ReadFile(nested + "/PELMORA.Ini"), "[Screen Saver]\nVessaro-Speed=7\n");
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "Vessaro-Speed", kIni), "7");
}

// PELMORA_WINDIR is taken as it stands; the two fallbacks get "pelmora" appended. An empty
// PELMORA_WINDIR counts as not set, and a relative XDG_CONFIG_HOME is passed over in favour of
// HOME, as the last case shows.
TEST(WindowsDirectoryTest, ComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> windir, config, home;
    std::string expected;
  } cases[] = {
      {"/srv/win", "/cfg", "/home/u", "/srv/win"},
      {std::nullopt, "/cfg", "/home/u", "/cfg/pelmora"},
      {"", "/cfg", "/home/u", "/cfg/pelmora"},
      {std::nullopt, std::nullopt, "/home/u", "/home/u/.config/pelmora"},
      {std::nullopt, "relative/cfg", "/home/u", "/home/u/.config/pelmora"},
  };
  for (const Case& c : cases) {
    // All three variables are set in each case, nullopt included, so the values of the host
    // running the test cannot decide the result.
    testsupport::ScopedEnv env;
    env.Set("PELMORA_WINDIR", c.windir);
    env.Set("XDG_CONFIG_HOME", c.config);
    env.Set("HOME", c.home);
    EXPECT_EQ(win::WindowsDirectory(), c.expected) << c.expected;
  }
}

// The text is a std::string so that it can hold NUL bytes. In expected, nullopt means the key is
// not found or not readable, while "" means it is there with an empty value.
struct ReadCase {
  const char* what;
  std::string text;
  std::string section, key;
  std::optional<std::string> expected;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ProfileTest.
class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReadsTheValue) {
  const ReadCase& c = GetParam();
  SetIni(c.text);
  EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, kIni), c.expected);
}

// The longest value accepted. One more character makes the line read as nullopt, and a write of
// 256 characters is refused.
const std::string k255(255, 'v');

// In the repeated-sections case, the first [S] has no K, [T] does not match, and [s] matches
// without regard to case, so its first K gives 2 and not 9 or 3. One pair of quotes around a value
// is taken off after the outer blanks are trimmed, so blanks inside the quotes survive. The junk
// case passes its length, 36, because the literal holds NUL bytes and would otherwise end at the
// first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    ::testing::Values(
        ReadCase{"plain", "[Screen Saver]\nVessaro-Speed=7\n", kSaver, "Vessaro-Speed", "7"},
        ReadCase{"names without regard to case", "[SCREEN saver]\nVESSARO-speed=7\n", kSaver,
                 "vessaro-SPEED", "7"},
        ReadCase{"blanks around names and value", "  [ Screen Saver ]  \n \t Vessaro-Speed \t=  7 \t\n",
                 kSaver, "Vessaro-Speed", "7"},
        ReadCase{"crlf", "[Screen Saver]\r\nA=1\r\nVessaro-Speed=7\r\n", kSaver, "Vessaro-Speed", "7"},
        ReadCase{"no line end at the end", "[Screen Saver]\nVessaro-Speed=7", kSaver, "Vessaro-Speed",
                 "7"},
        ReadCase{"first duplicate wins", "[Screen Saver]\nK=1\nK=2\n", kSaver, "K", "1"},
        ReadCase{"first duplicate across repeated sections", "[S]\nA=1\n[T]\nK=9\n[s]\nK=2\nK=3\n",
                 "S", "K", "2"},
        ReadCase{"other section's key", "[Osprelle]\nK=1\n[Screen Saver]\nJ=2\n", kSaver, "K",
                 std::nullopt},
        ReadCase{"no sections", "K=1\nJ=2\n", kSaver, "K", std::nullopt},
        ReadCase{"keys before the first section", "K=1\n[Screen Saver]\nJ=2\n", kSaver, "K",
                 std::nullopt},
        ReadCase{"comment is no key", "[Screen Saver]\n;K=1\n  ; K=2\n", kSaver, "K", std::nullopt},
        ReadCase{"empty value", "[Screen Saver]\nK=\n", kSaver, "K", ""},
        ReadCase{"equals inside the value", "[Screen Saver]\nK=a=b\n", kSaver, "K", "a=b"},
        ReadCase{"quoted value keeps its blanks", "[Screen Saver]\nK=\" 7 \"\n", kSaver, "K", " 7 "},
        ReadCase{"a lone quote stays", "[Screen Saver]\nK=\"7\n", kSaver, "K", "\"7"},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[Screen Saver]\nK=7\n", kSaver, "K", "7"},
        ReadCase{"255 characters", "[Screen Saver]\nK=" + k255 + "\n", kSaver, "K", k255},
        ReadCase{"256 characters read as unreadable", "[Screen Saver]\nK=" + k255 + "w\n", kSaver,
                 "K", std::nullopt},
        ReadCase{"binary junk around", std::string("\x01\xff\0\0[\x80\n]\0=\n[Screen Saver]\n\0\xfe=x\nK=5\n\xff", 36),
                 kSaver, "K", "5"},
        ReadCase{"section line without a bracket", "[Screen Saver\nK=1\n", kSaver, "K", std::nullopt},
        ReadCase{"missing key", "[Screen Saver]\nJ=1\n", kSaver, "K", std::nullopt},
        ReadCase{"empty file", "", kSaver, "K", std::nullopt},
        ReadCase{"asked with a line break", "[Screen Saver]\nK=1\n", kSaver, "K\n", std::nullopt}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names and wants them
      // unique within the suite. "other section's key" becomes other_section_s_key. The cast is
      // needed because isalnum is undefined for negative char values.
      std::string n;
      for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// Both before and after are whole files, so a case also pins the bytes that must not change.
struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file
  std::string section, key, value;
  std::string after;
};

class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

// The bytes are compared first, then the value is read back. The second check ties the writer to
// the reader: quotes added on writing must come off again, and the duplicate replaced must be the
// one that reading finds.
TEST_P(ProfileWriteTest, ChangesOnlyItsLine) {
  const WriteCase& c = GetParam();
  if (c.before) SetIni(*c.before);
  ASSERT_TRUE(win::WritePrivateProfileString(c.section, c.key, c.value, kIni));
  EXPECT_EQ(Ini(), c.after);
  EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, kIni), c.value);
  EXPECT_TRUE(Leftovers().empty());
}

// A replacement keeps the line up to the blanks after the equals sign and drops those behind the
// old value: "  vessaro-speed =  5  " becomes "  vessaro-speed =  10". A new key goes after the
// last non-blank line of its section, so the blank lines before the next section stay where they
// were. Added lines take the file's line end, and a last line without one gets it before anything
// is appended. A value in quotes gets a second pair, since reading strips one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"new file", std::nullopt, kSaver, "K", "1", "[Screen Saver]\nK=1\n"},
        WriteCase{"replace keeps the rest byte for byte",
                  "; comment\r\n[Osprelle]\nDirectory=c:\\osp\\\n\n[Screen Saver]\nA = 1 \nK=5\nZ=9\nodd line\n",
                  kSaver, "K", "7",
                  "; comment\r\n[Osprelle]\nDirectory=c:\\osp\\\n\n[Screen Saver]\nA = 1 \nK=7\nZ=9\nodd line\n"},
        WriteCase{"replace keeps the key's own spelling", "[screen SAVER]\n  vessaro-speed =  5  \n",
                  kSaver, "Vessaro-Speed", "10", "[screen SAVER]\n  vessaro-speed =  10\n"},
        WriteCase{"replace keeps crlf", "[Screen Saver]\r\nK=5\r\nJ=1\r\n", kSaver, "K", "6",
                  "[Screen Saver]\r\nK=6\r\nJ=1\r\n"},
        WriteCase{"replace the first duplicate", "[Screen Saver]\nK=1\nK=2\n", kSaver, "K", "3",
                  "[Screen Saver]\nK=3\nK=2\n"},
        WriteCase{"replace in the last line without an end", "[Screen Saver]\nK=1", kSaver, "K",
                  "22", "[Screen Saver]\nK=22"},
        WriteCase{"add after the section's last line", "[Screen Saver]\nA=1\n\n[Other]\nB=2\n", kSaver,
                  "K", "3", "[Screen Saver]\nA=1\nK=3\n\n[Other]\nB=2\n"},
        WriteCase{"add after several keys and an odd line", "[Screen Saver]\nA=1\nB=2\nodd\n\n\n[O]\nC=3\n",
                  kSaver, "K", "3", "[Screen Saver]\nA=1\nB=2\nodd\nK=3\n\n\n[O]\nC=3\n"},
        WriteCase{"add with crlf", "[Screen Saver]\r\nA=1\r\n", kSaver, "K", "3",
                  "[Screen Saver]\r\nA=1\r\nK=3\r\n"},
        WriteCase{"add after a last line without an end", "[Screen Saver]\nA=1", kSaver, "K", "3",
                  "[Screen Saver]\nA=1\nK=3\n"},
        WriteCase{"add to the first of repeated sections", "[S]\nA=1\n[T]\n[S]\nB=2\n", "S", "K", "3",
                  "[S]\nA=1\nK=3\n[T]\n[S]\nB=2\n"},
        WriteCase{"add the section to a file without sections", "junk\nK=1", kSaver, "K", "2",
                  "junk\nK=1\n[Screen Saver]\nK=2\n"},
        WriteCase{"add the section with crlf", "[Other]\r\nB=2\r\n", kSaver, "K", "2",
                  "[Other]\r\nB=2\r\n[Screen Saver]\r\nK=2\r\n"},
        WriteCase{"empty value", "[Screen Saver]\nK=5\n", kSaver, "K", "", "[Screen Saver]\nK=\n"},
        WriteCase{"blanks kept by quotes", "[Screen Saver]\nK=5\n", kSaver, "K", " a b ",
                  "[Screen Saver]\nK=\" a b \"\n"},
        WriteCase{"quotes kept by quotes", "[Screen Saver]\nK=5\n", kSaver, "K", "\"q\"",
                  "[Screen Saver]\nK=\"\"q\"\"\n"},
        WriteCase{"255 characters", std::nullopt, kSaver, "K", k255, "[Screen Saver]\nK=" + k255 + "\n"},
        WriteCase{"binary junk kept", std::string("\xff\0\x01\n[Screen Saver]\nK=1\n\x80\0", 25), kSaver,
                  "K", "2", std::string("\xff\0\x01\n[Screen Saver]\nK=2\n\x80\0", 25)}),
    [](const auto& info) {
      // Names need to be unique only within one suite, so "empty value" and "255 characters" can
      // occur here and among the read cases.
      std::string n;
      for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(ProfileTest, LongLinesAreReadAndKept) {
  // Three runs of 300000 characters make a file of 900022 bytes, still under the limit of one
  // mebibyte, so only the length of the lines is tested. The oversized key and value in the last
  // line must not disturb the lookup of K.
  std::string junk(300000, 'x');
  std::string text = "[Screen Saver]\n" + junk + "\nK=1\n" + junk + "=" + junk + "\n";
  SetIni(text);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "1");
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "2", kIni));
  EXPECT_EQ(Ini(), "[Screen Saver]\n" + junk + "\nK=2\n" + junk + "=" + junk + "\n");
}

TEST_F(ProfileTest, AFileOverOneMebibyteReadsAsAbsentAndIsNotRewritten) {
  // The first two lines and the semicolon take 20 bytes and the last line end one, so the sum is
  // 20 + (1048576 - 20) + 1 = 1048577.
  std::string text = "[Screen Saver]\nK=1\n;" + std::string((1u << 20) - 20, 'x') + "\n";
  ASSERT_EQ(text.size(), (1u << 20) + 1);
  SetIni(text);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), std::nullopt);
  // The write must not treat the oversized file as absent, though the read does: starting from an
  // empty text would throw away all that is in it.
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "2", kIni));
  EXPECT_EQ(Ini(), text);
  // One byte less is still a settings file.
  text.erase(text.size() - 2, 1);
  // The erase took the last x and kept the line end, leaving exactly 1048576 bytes: the limit
  // itself is still accepted.
  SetIni(text);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "1");
}

TEST_F(ProfileTest, AWriteThatWouldPassOneMebibyteIsRefused) {
  // This file has 1048572 bytes and is readable. The new line "Key=1234567" with its end adds 12,
  // which makes 1048584, so it is the size of the result that gets refused.
  std::string text = "[Screen Saver]\nK=1\n;" + std::string((1u << 20) - 25, 'x') + "\n";
  SetIni(text);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "Key", "1234567", kIni));
  EXPECT_EQ(Ini(), text);
}

// Each of these would read back as something else or damage the file. A line break in a key could
// open a section of its own, "K=J" would read as key K, and a key starting with a bracket or
// semicolon would read as a section or a comment.
TEST_F(ProfileTest, RefusedNamesAndValuesLeaveTheFileAsItWas) {
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {kSaver, "K", "a\rb"},
      {kSaver, "K", "a\nb"},
      {kSaver, "K", std::string("a\0b", 3)},
      {kSaver, "K", std::string(256, 'v')},
      {"Screen\nSaver", "K", "1"},
      {std::string("Scr\0een", 7), "K", "1"},
      {"Screen]Saver", "K", "1"},
      {kSaver, "K\r", "1"},
      {kSaver, "K\n[Osprelle]", "1"},
      {kSaver, std::string("K\0", 2), "1"},
      {kSaver, "K=J", "1"},
      {kSaver, "", "1"},
      {kSaver, "  ", "1"},
      {kSaver, "[K", "1"},
      {kSaver, ";K", "1"},
  };
  const std::string before = "[Screen Saver]\nK=5\n";
  SetIni(before);
  for (const Case& c : cases) {
    EXPECT_FALSE(win::WritePrivateProfileString(c.section, c.key, c.value, kIni))
        << c.section << "/" << c.key << "/" << c.value;
    EXPECT_EQ(Ini(), before);
  }
  // With no file present, a refused value must not create one either.
  std::remove(IniPath().c_str());
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "a\nb", kIni));
  EXPECT_FALSE(testsupport::Exists(IniPath()));
}

// Replacing a file by rename needs write permission on the folder only, and root passes permission
// checks anyway. The refusal therefore has to come from looking at the file's mode bits.
TEST_F(ProfileTest, AFileWithoutWritePermissionIsReadOnlyEvenForRoot) {
  const std::string before = "[Screen Saver]\nK=5\n";
  SetIni(before);
  ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "5");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ProfileTest, AReadOnlyFolderRefusesTheWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const std::string before = "[Screen Saver]\nK=5\n";
  SetIni(before);
  // The lock file is made first, as a writer would have left it.
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "5", kIni));
  ASSERT_EQ(chmod(m_dir.Path().string().c_str(), 0555), 0);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  // The folder must be writable again before the fixture removes it. The check above is an EXPECT,
  // so this line is reached even when that check fails.
  chmod(m_dir.Path().string().c_str(), 0755);
  EXPECT_EQ(Ini(), before);
}

TEST_F(ProfileTest, ADirectoryOrAFifoInTheFilesPlaceIsNeitherReadNorWritten) {
  ASSERT_EQ(mkdir(IniPath().c_str(), 0755), 0);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), std::nullopt);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "1", kIni));
  // The rmdir also shows that the directory was left in place and empty.
  ASSERT_EQ(rmdir(IniPath().c_str()), 0);
  ASSERT_EQ(mkfifo(IniPath().c_str(), 0644), 0);
  // Nobody writes into the FIFO: a read that opened it blocking would hang.
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), std::nullopt);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "1", kIni));
  struct stat st;
  // A rename onto the path would have replaced the FIFO with a regular file, so its type is
  // checked and not just the result of the write.
  ASSERT_EQ(lstat(IniPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The settings file must stay whole until the final rename, so a failure at any of the three steps
// leaves the old text and no temporary file.
TEST_F(ProfileTest, AFullDiskAtAnyStepLeavesTheFileAsItWas) {
  const std::string before = "[Screen Saver]\nK=5\n";
  for (const char* failing : {"write", "fsync", "rename"}) {
    SetIni(before);
    std::vector<std::string> asked;
    // The hook gets the name of each step before it counts as done: 0 lets it go on, an errno
    // value makes it fail with that error.
    win::SetProfileFaultForTesting([&](const char* step) {
      asked.push_back(step);
      return std::strcmp(step, failing) == 0 ? ENOSPC : 0;
    });
    EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "6", kIni)) << failing;
    // The failing step is the last one asked about, so the writer did not go on after the error.
    EXPECT_EQ(asked.back(), failing);
    EXPECT_EQ(Ini(), before) << failing;
    EXPECT_TRUE(Leftovers().empty()) << failing;
  }
  // The hook refers to variables of the loop body that are gone by now, so it must be cleared
  // before the next write.
  win::SetProfileFaultForTesting(nullptr);
  EXPECT_TRUE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  EXPECT_EQ(Ini(), "[Screen Saver]\nK=6\n");
}

// The link's target is relative and has to be resolved against the folder of the link, not the
// working directory. Renaming onto the link's own path would turn it into a plain file and leave
// the target with the old value, hence the lstat.
TEST_F(ProfileTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  ASSERT_EQ(mkdir((m_dir / "elsewhere").c_str(), 0755), 0);
  std::string target = m_dir / "elsewhere/real.ini";
  WriteFile(target, "[Screen Saver]\nK=5\n");
  ASSERT_EQ(symlink("elsewhere/real.ini", IniPath().c_str()), 0);
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  struct stat st;
  ASSERT_EQ(lstat(IniPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(target), "[Screen Saver]\nK=6\n");
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "6");
  // The writers' lock sits beside the file replaced; no temporary file is
  // left there.
  std::vector<std::string> in_elsewhere;
  for (const auto& e : std::filesystem::directory_iterator(m_dir / "elsewhere"))
    in_elsewhere.push_back(e.path().filename().string());
  std::sort(in_elsewhere.begin(), in_elsewhere.end());
  EXPECT_EQ(in_elsewhere, (std::vector<std::string>{".real.ini.lock", "real.ini"}));
}

// A link to nothing looks like a missing file to anything that follows it. The write must still
// create the target and keep the link. This target is absolute, unlike the one in the test above.
TEST_F(ProfileTest, ADanglingLinkGetsItsTargetMade) {
  ASSERT_EQ(mkdir((m_dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(symlink((m_dir / "elsewhere/new.ini").c_str(), IniPath().c_str()), 0);
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "1", kIni));
  EXPECT_EQ(ReadFile(m_dir / "elsewhere/new.ini"), "[Screen Saver]\nK=1\n");
  struct stat st;
  ASSERT_EQ(lstat(IniPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The two links point at each other, so following them has to end in a refusal instead of going
// round forever.
TEST_F(ProfileTest, ALinkLoopIsRefused) {
  ASSERT_EQ(symlink("other", IniPath().c_str()), 0);
  ASSERT_EQ(symlink(kIni, (m_dir / "other").c_str()), 0);
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), std::nullopt);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "1", kIni));
}

// A write puts a new file in the old one's place, so the mode has to be carried over. Mode 0640 is
// used because it differs from the 0644 that a new file gets under the common umask 022.
TEST_F(ProfileTest, AWriteKeepsTheFilesMode) {
  SetIni("[Screen Saver]\nK=5\n");
  ASSERT_EQ(chmod(IniPath().c_str(), 0640), 0);
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  struct stat st;
  ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, ANewFileTakesTheUmask) {
  // 0666 without the bits of 027 gives 0640. The umask belongs to the whole process, so it is put
  // back before any ASSERT can leave the test.
  mode_t old = umask(027);
  bool ok = win::WritePrivateProfileString(kSaver, "K", "1", kIni);
  umask(old);
  ASSERT_TRUE(ok);
  struct stat st;
  ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, TheBareNameIsMatchedWithoutRegardToCase) {
  WriteFile(m_dir / "pelmora.INI", "[Screen Saver]\nK=lower\n");
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "lower");
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "new", kIni));
  EXPECT_EQ(ReadFile(m_dir / "pelmora.INI"), "[Screen Saver]\nK=new\n");
  // The write went to the spelling already there; a second file under the asked name would have
  // split the settings.
  EXPECT_FALSE(testsupport::Exists(IniPath()));
  // Among several, the exact name first, else the byte-wise smallest.
  WriteFile(m_dir / "Pelmora.ini", "[Screen Saver]\nK=mixed\n");
  // Two files now match, neither exactly. Upper-case P is 0x50 and lower-case p is 0x70, so
  // Pelmora.ini comes before pelmora.INI.
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "mixed");
  SetIni("[Screen Saver]\nK=exact\n");
  EXPECT_EQ(win::GetPrivateProfileString(kSaver, "K", kIni), "exact");
}

// Two real processes write their own keys into one file as fast as they
// can while the parent reads it: no key is ever lost, the file never torn.
TEST_F(ProfileTest, TwoProcessesWritingAtOnceLoseNothing) {
  SetIni("; kept\n[Osprelle]\nDirectory=c:\\osp\\\n");
  constexpr int kRounds = 150;
  // The return value becomes the child's exit code and tells what went wrong: 10 for a refused
  // write, 11 for its own key not reading back, 12 for a lost line of the other section. No other
  // process writes this key, so a different value means that someone rewrote the file from an old
  // copy.
  auto writer = [&](const std::string& key) -> int {
    for (int i = 1; i <= kRounds; ++i) {
      if (!win::WritePrivateProfileString(kSaver, key, std::to_string(i), kIni)) return 10;
      if (win::GetPrivateProfileString(kSaver, key, kIni) != std::to_string(i)) return 11;
      if (win::GetPrivateProfileString("Osprelle", "Directory", kIni) != "c:\\osp\\") return 12;
    }
    return 0;
  };
  std::vector<pid_t> children;
  for (const char* key : {"Corvalen-Speed", "Vessaro-Speed"}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit ends the child without running destructors or exit handlers. A normal return would
    // carry on with the parent's test in the child and remove the shared folder.
    if (pid == 0) _exit(writer(key));
    children.push_back(pid);
  }
  // Once seen, a key stays, and its value never goes back.
  const char* keys[2] = {"Corvalen-Speed", "Vessaro-Speed"};
  int last[2] = {0, 0};
  int violations = 0;
  // -1 marks a child still running; it cannot be an exit code, as those run from 0 to 255. 100
  // stands for a child that did not exit normally.
  std::vector<int> status(children.size(), -1);
  for (bool running = true; running;) {
    running = false;
    for (std::size_t c = 0; c < children.size(); ++c) {
      if (status[c] != -1) continue;
      int st;
      // With WNOHANG, waitpid returns 0 while the child runs, so the parent keeps reading in
      // between. The reads below come after the check, so the file is read once more after the
      // last child has ended.
      if (waitpid(children[c], &st, WNOHANG) == children[c])
        status[c] = WIFEXITED(st) ? WEXITSTATUS(st) : 100;
      else
        running = true;
    }
    for (int k = 0; k < 2; ++k) {
      auto v = win::GetPrivateProfileString(kSaver, keys[k], kIni);
      // A key not yet written counts as 0 and the writers start at 1. If a key last seen at 12
      // goes missing, 0 is less than 12 and counts as a violation.
      int now = v ? std::atoi(v->c_str()) : 0;
      if (now < last[k]) ++violations;
      last[k] = now;
    }
    // This line was in the file before the writers started, so it must be found at every read.
    if (!win::GetPrivateProfileString("Osprelle", "Directory", kIni)) ++violations;
  }
  EXPECT_EQ(violations, 0);
  EXPECT_EQ(status, std::vector<int>(children.size(), 0));
  // Whoever wrote first has its line first; nothing else is there.
  const std::string head = "; kept\n[Osprelle]\nDirectory=c:\\osp\\\n[Screen Saver]\n";
  const std::string a = "Corvalen-Speed=150\n", b = "Vessaro-Speed=150\n";
  std::string text = Ini();
  // Which child made the section is left to the scheduler, so both orders are right. Comparing the
  // whole text also catches doubled keys or sections.
  EXPECT_TRUE(text == head + a + b || text == head + b + a) << text;
  EXPECT_TRUE(Leftovers().empty());
}

// Two settings folders whose files link to one: writers through either
// meet at the lock beside the file they replace, and no write that reported
// success is lost.
TEST_F(ProfileTest, WritersThroughTwoLinksToOneFileLoseNothing) {
  for (const char* d : {"shared", "one", "two"}) ASSERT_EQ(mkdir((m_dir / d).c_str(), 0755), 0);
  WriteFile(m_dir / "shared/real.ini", "[Osprelle]\nDirectory=c:\\osp\\\n");
  // One link is relative and the other absolute; both must resolve to the same file and so to the
  // same lock. With locks beside the links, the two groups would not exclude each other, and one
  // could put back a copy without the other's change.
  ASSERT_EQ(symlink("../shared/real.ini", (m_dir / "one/PELMORA.Ini").c_str()), 0);
  ASSERT_EQ(symlink((m_dir / "shared/real.ini").c_str(), (m_dir / "two/PELMORA.Ini").c_str()), 0);
  constexpr int kWriters = 6, kRounds = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set in the child only, so the parent's environment stays as it was. Odd writers go through
      // "one" and even ones through "two", three on each side.
      setenv("PELMORA_WINDIR", (m_dir / (w % 2 ? "one" : "two")).c_str(), 1);
      const std::string key = "Key" + std::to_string(w);
      for (int i = 1; i <= kRounds; ++i)
        if (!win::WritePrivateProfileString(kSaver, key, std::to_string(i), kIni)) _exit(10);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int st = -1;
    // Nothing is read while the writers run, so a blocking wait will do here.
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  for (const char* d : {"one", "two"}) {
    // Each key must show the last round, 40, through both links. A stale copy written over a
    // finished writer's last change would leave 39 or less.
    m_env.Set("PELMORA_WINDIR", m_dir / d);
    for (int w = 0; w < kWriters; ++w)
      EXPECT_EQ(win::GetPrivateProfileString(kSaver, "Key" + std::to_string(w), kIni), std::to_string(kRounds))
          << d << " key " << w;
    EXPECT_EQ(win::GetPrivateProfileString("Osprelle", "Directory", kIni), "c:\\osp\\");
  }
  struct stat st;
  for (const char* d : {"one", "two"}) {
    ASSERT_EQ(lstat((m_dir / d + "/PELMORA.Ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << d;
  }
}

// A writer killed mid-write leaves its temporary file; the next write
// removes those of its own naming older than a minute, and nothing else.
TEST_F(ProfileTest, StaleTemporaryFilesGoAtTheNextWrite) {
  SetIni("[Screen Saver]\nK=5\n");
  // An ASSERT inside the lambda leaves only the lambda, which must return void for it to compile.
  auto make = [&](const std::string& name, int age_seconds) {
    WriteFile(m_dir / name, "[half");
    const timespec times[2] = {{time(nullptr) - age_seconds, 0}, {time(nullptr) - age_seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / name).c_str(), times, 0), 0);
  };
  make(".PELMORA.Ini.aB3dE9", 120);   // stale
  make(".PELMORA.Ini.Zz0000", 3600);  // stale
  make(".PELMORA.Ini.fresh1", 5);     // another writer's, still young
  // The names that must stay miss the pattern in one way each: a longer ending than the six
  // characters, another file's name, no leading dot.
  make(".PELMORA.Ini.backup.old", 3600);
  make(".other.ini.aB3dE9", 3600);
  make("PELMORA.Ini.aB3dE9", 3600);
  ASSERT_TRUE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  std::vector<std::string> left = Leftovers();
  // Sorting is byte-wise: the dot comes before letters, and capitals before small letters.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".PELMORA.Ini.backup.old", ".PELMORA.Ini.fresh1", ".other.ini.aB3dE9",
                                            "PELMORA.Ini.aB3dE9"}));
  EXPECT_EQ(Ini(), "[Screen Saver]\nK=6\n");
}

// The writers' lock is never a link: one in its place is not followed and
// the write fails, the file it points to untouched.
TEST_F(ProfileTest, ALinkInTheLocksPlaceIsNotFollowed) {
  // Without the lock the write must stop before it touches the settings, so both files are
  // compared: the one to be written and the one the link points to.
  SetIni("[Screen Saver]\nK=5\n");
  WriteFile(m_dir / "victim", "keep");
  ASSERT_EQ(symlink((m_dir / "victim").c_str(), (m_dir / ".pelmora.ini.lock").c_str()), 0);
  EXPECT_FALSE(win::WritePrivateProfileString(kSaver, "K", "6", kIni));
  EXPECT_EQ(Ini(), "[Screen Saver]\nK=5\n");
  EXPECT_EQ(ReadFile(m_dir / "victim"), "keep");
}

}  // namespace
