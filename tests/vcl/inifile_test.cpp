// The settings-file class over a real PELMORA.Ini in a temporary folder.
#include "platform/vcl/inifiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "platform/win/exceptions.h"
#include "win/support/tempdir.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Puts a settings file in a temporary Windows directory and checks what vcl::TIniFile makes of it,
// and what it makes of the file. The fixture points PELMORA_WINDIR at the folder, so the bare name
// PELMORA.Ini leads to the same file that IniPath names. Read tests plant raw text with Store and
// ask for a typed value; write tests go through the class and compare the file's exact bytes.
// Refused writes must raise win::Exception and leave those bytes as they were.
constexpr const char* kSaver = "Screen Saver";

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m_env.Set("PELMORA_WINDIR", m_dir.Path().string()); }
  std::string IniPath() const { return m_dir / "PELMORA.Ini"; }
  // The file holding exactly this line under "Screen Saver".
  void Store(const std::string& line) const { WriteFile(IniPath(), "[Screen Saver]\n" + line + "\n"); }

  // Declared first and so destroyed last: the folder outlasts the environment setting and the
  // settings object that refer to it.
  testsupport::TempDir m_dir;
  testsupport::ScopedEnv m_env;
  // Constructed with the fixture, before SetUp sets PELMORA_WINDIR. The tests therefore hold only
  // if the directory is looked up at each read or write, not once in the constructor.
  vcl::TIniFile m_ini{"PELMORA.Ini"};
};

// The conversion of a stored integer, as the file holds it.
struct IntegerCase {
  std::string stored;  // the value part of the key's line; nullopt-like "<none>" for no key
  std::int32_t expected;
};

class ReadIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

// No text in the table spells 4242, so this result can only mean that the default was taken.
constexpr std::int32_t kDefault = 4242;

TEST_P(ReadIntegerTest, ConvertsOrGivesTheDefault) {
  const IntegerCase& c = GetParam();
  if (c.stored != "<none>") Store("Vessaro-Speed=" + c.stored);
  EXPECT_EQ(m_ini.ReadInteger(kSaver, "Vessaro-Speed", kDefault), c.expected) << c.stored;
}

// Quotes keep blanks in the value, so the conversion sees them: leading spaces pass, a tab or a
// trailing space does not. Hexadecimal digits fill all 32 bits, so 0xFFFFFFFF is -1, while decimal
// 2147483648 is out of range and gives the default. Leading zeros do not count towards overflow:
// $000000001 is 1, but 0x100000000 needs a 33rd bit.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadIntegerTest,
    ::testing::Values(
        IntegerCase{"7", 7}, IntegerCase{"+7", 7}, IntegerCase{"\"   7\"", 7}, IntegerCase{"$7", 7},
        IntegerCase{"0x7", 7}, IntegerCase{"0Xa", 10}, IntegerCase{"0xFF", 255}, IntegerCase{"$fF", 255},
        IntegerCase{"-$7", -7}, IntegerCase{"+$7", 7}, IntegerCase{"\"  -$7\"", -7},
        IntegerCase{"-0x7", kDefault}, IntegerCase{"\" 0x7\"", kDefault},  // "0x" only at the very start
        IntegerCase{"7a", kDefault}, IntegerCase{"seven", kDefault}, IntegerCase{"", kDefault},
        IntegerCase{"<none>", kDefault}, IntegerCase{"\"7 \"", kDefault},  // nothing after, not a blank
        IntegerCase{"7.0", kDefault}, IntegerCase{"- 7", kDefault}, IntegerCase{"$", kDefault},
        IntegerCase{"0x", kDefault}, IntegerCase{"$g", kDefault}, IntegerCase{"$-7", kDefault},
        IntegerCase{"+-7", kDefault}, IntegerCase{"\"\t7\"", kDefault},
        IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"2147483648", kDefault},
        IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"-2147483649", kDefault},
        IntegerCase{"00000000000000000000007", 7}, IntegerCase{"99999999999999999999999", kDefault},
        IntegerCase{"0x80000000", INT32_MIN}, IntegerCase{"0xFFFFFFFF", -1},
        IntegerCase{"0x7FFFFFFF", INT32_MAX}, IntegerCase{"$000000001", 1},
        IntegerCase{"0x100000000", kDefault}, IntegerCase{"-$80000000", INT32_MIN},
        IntegerCase{"-$1", -1}, IntegerCase{"-0", 0}));

// Calls the conversion directly, so that texts reach it unchanged by the file. The last one is
// built with an explicit length of 2, which keeps its NUL as a character that must be refused.
TEST(StrToIntStrictTest, TakesLeadingSpacesOnly) {
  struct Case {
    std::string text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"  12", true, 12}, {"12  ", false, 0}, {"\t12", false, 0}, {" +$A", true, 10},
      {"", false, 0},     {"   ", false, 0},  {"-", false, 0},    {std::string("1\0", 2), false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a success that forgets to set v is noticed. After a refusal v is not
    // checked.
    std::int32_t v = -99;
    EXPECT_EQ(vcl::StrToIntStrict(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// A text that is no integer gives the caller's default: "yes" is tried with both defaults, which
// shows that neither answer is built in.
TEST_F(IniFileTest, ReadBoolIsAnIntegerThatIsNotZero) {
  struct Case {
    const char* stored;  // nullptr: no key
    bool def;
    bool expected;
  } cases[] = {
      {"1", false, true},     {"2", false, true},     {"-1", false, true},   {"0x10", false, true},
      {"0", true, false},     {"yes", false, false},  {"yes", true, true},   {"true", false, false},
      {"", true, true},       {nullptr, true, true},  {nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Store leaves just one line in the section, so the key of the previous case is gone. The null
    // case stores another key, to have a section without the one asked for.
    if (c.stored)
      Store(std::string("Corvalen-Trails=") + c.stored);
    else
      Store("Other=1");
    EXPECT_EQ(m_ini.ReadBool(kSaver, "Corvalen-Trails", c.def), c.expected)
        << (c.stored ? c.stored : "<none>") << " def " << c.def;
  }
}

TEST_F(IniFileTest, WritesDecimalIntegersAndBooleansAsOneOrZero) {
  m_ini.WriteInteger(kSaver, "Vessaro-Speed", 7);
  m_ini.WriteInteger(kSaver, "Corvalen-Speed", -5);
  m_ini.WriteInteger(kSaver, "Zero", 0);
  m_ini.WriteInteger(kSaver, "Min", INT32_MIN);
  m_ini.WriteBool(kSaver, "Corvalen-Trails", true);
  m_ini.WriteBool(kSaver, "Corvalen-Move", false);
  // Compared as a whole: the section header is written once, the keys follow in the order of the
  // calls, and lines end in a bare LF.
  EXPECT_EQ(ReadFile(IniPath()),
            "[Screen Saver]\nVessaro-Speed=7\nCorvalen-Speed=-5\nZero=0\nMin=-2147483648\n"
            "Corvalen-Trails=1\nCorvalen-Move=0\n");
  vcl::TIniFile again("PELMORA.Ini");
  // Read through a second object, with defaults that differ from the stored values, so the answers
  // must come from the file.
  EXPECT_EQ(again.ReadInteger(kSaver, "Min", 0), INT32_MIN);
  EXPECT_TRUE(again.ReadBool(kSaver, "Corvalen-Trails", false));
  EXPECT_FALSE(again.ReadBool(kSaver, "Corvalen-Move", true));
}

TEST_F(IniFileTest, ReadStringGivesTheValueOrTheDefault) {
  EXPECT_EQ(m_ini.ReadString("Osprelle", "Directory", "c:\\"), "c:\\");  // no file at all
  WriteFile(IniPath(), "[Osprelle]\nDirectory=d:\\osprelle\\\nEmpty=\n");
  EXPECT_EQ(m_ini.ReadString("Osprelle", "Directory", "c:\\"), "d:\\osprelle\\");
  // Section and key names are matched without regard to case.
  EXPECT_EQ(m_ini.ReadString("osprelle", "DIRECTORY", "c:\\"), "d:\\osprelle\\");
  // A key with nothing after the equals sign has a value, the empty text. ReadInteger differs
  // here: it finds no number and gives the default.
  EXPECT_EQ(m_ini.ReadString("Osprelle", "Empty", "x"), "");
  EXPECT_EQ(m_ini.ReadString(kSaver, "Directory", "c:\\"), "c:\\");
  // The default passes through the same limit as a stored text: 300 characters come back as 255.
  EXPECT_EQ(m_ini.ReadString("Osprelle", "Missing", std::string(300, 'd')), std::string(255, 'd'));
}

TEST_F(IniFileTest, TextsLongerThan255AreNeitherStoredNorRead) {
  const std::string max(255, 'p');
  m_ini.WriteString(kSaver, "Corvalen-Directory", max);
  EXPECT_EQ(m_ini.ReadString(kSaver, "Corvalen-Directory", "def"), max);
  // Taken while the 255-character text is stored; the refused write must neither replace nor cut
  // it.
  const std::string before = ReadFile(IniPath());
  try {
    m_ini.WriteString(kSaver, "Corvalen-Directory", max + "q");
    ADD_FAILURE() << "a text of 256 characters was stored";
  } catch (const win::Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to PELMORA.Ini");
  }
  EXPECT_EQ(ReadFile(IniPath()), before);
  // One put there by someone else reads as unreadable: a cut path would
  // name another folder.
  Store("Corvalen-Directory=" + max + "q");
  EXPECT_EQ(m_ini.ReadString(kSaver, "Corvalen-Directory", "c:\\bitmaps"), "c:\\bitmaps");
  // The store tells such a text from a missing one.
  std::string stored = "untouched";
  // The output is emptied as well, so a caller that ignores the result does not go on with its old
  // text.
  EXPECT_EQ(m_ini.ReadStored(kSaver, "Corvalen-Directory", stored), win::Stored::kTooLong);
  EXPECT_EQ(stored, "");
  EXPECT_EQ(m_ini.ReadStored(kSaver, "Corvalen-Missing", stored), win::Stored::kMissing);
  Store("Corvalen-Directory=" + max);
  EXPECT_EQ(m_ini.ReadStored(kSaver, "Corvalen-Directory", stored), win::Stored::kValue);
  EXPECT_EQ(stored, max);
  // Integers too: 255 characters are a number, 256 the default.
  Store("Corvalen-Speed=" + std::string(253, '0') + "07");
  // 253 zeros and "07" make 255 characters, still read as 7. One more zero makes 256 and gives the
  // default 5, although the number is the same.
  EXPECT_EQ(m_ini.ReadInteger(kSaver, "Corvalen-Speed", 5), 7);
  Store("Corvalen-Speed=" + std::string(254, '0') + "07");
  EXPECT_EQ(m_ini.ReadInteger(kSaver, "Corvalen-Speed", 5), 5);
}

TEST_F(IniFileTest, NamesAreCutTo127Characters) {
  const std::string key127 = "K" + std::string(126, 'k');
  m_ini.WriteInteger(std::string(200, 's'), key127 + "tail beyond the cut", 3);
  EXPECT_EQ(ReadFile(IniPath()), "[" + std::string(127, 's') + "]\n" + key127 + "=3\n");
  // Names are cut on reading too, so different tails after the 127th character lead to the same
  // entry.
  EXPECT_EQ(m_ini.ReadInteger(std::string(127, 's') + "other", key127 + "another tail", 0), 3);
  // A section name of 126 characters is a different name: the lookup compares whole cut names, not
  // beginnings.
  EXPECT_EQ(m_ini.ReadInteger(std::string(126, 's'), key127, 0), 0);
}

// A line break inside a name or text would end its line in the file; the LF case would even open a
// section [Osprelle]. Such input must be refused before anything is written, which the byte
// comparison after each case checks.
TEST_F(IniFileTest, EveryRefusedWriteRaisesUnableToWrite) {
  Store("Corvalen-Trails=0");
  const std::string before = ReadFile(IniPath());
  struct Case {
    const char* what;
    std::function<void(vcl::TIniFile&)> write;
  } cases[] = {
      {"CR in a text", [](vcl::TIniFile& f) { f.WriteString(kSaver, "Corvalen-Directory", "c:\\a\rb"); }},
      {"LF in a text",
       [](vcl::TIniFile& f) { f.WriteString(kSaver, "Corvalen-Directory", "c:\\a\n[Osprelle]"); }},
      {"NUL in a text",
       [](vcl::TIniFile& f) { f.WriteString(kSaver, "Corvalen-Directory", std::string("c:\\\0x", 5)); }},
      {"LF in a key", [](vcl::TIniFile& f) { f.WriteInteger(kSaver, "Corvalen-Speed\nX", 1); }},
      {"LF in a section", [](vcl::TIniFile& f) { f.WriteBool("Screen\nSaver", "Corvalen-Move", true); }},
  };
  for (const Case& c : cases) {
    try {
      c.write(m_ini);
      ADD_FAILURE() << c.what << " was stored";
    } catch (const win::Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to write to PELMORA.Ini") << c.what;
      EXPECT_STREQ(e.ClassName(), "Exception");
    }
    EXPECT_EQ(ReadFile(IniPath()), before) << c.what;
  }
}

TEST_F(IniFileTest, AReadOnlyFileRaisesOnEveryWriteAndKeepsItsValues) {
  Store("Corvalen-Speed=3");
  const std::string before = ReadFile(IniPath());
  ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
  // Repeated to show that one failure does not turn later writes into silent ones, nor change what
  // is read.
  for (int round = 0; round < 3; ++round) {
    EXPECT_THROW(m_ini.WriteInteger(kSaver, "Corvalen-Speed", 4 + round), win::Exception);
    EXPECT_THROW(m_ini.WriteBool(kSaver, "Corvalen-Trails", true), win::Exception);
    EXPECT_THROW(m_ini.WriteString(kSaver, "Corvalen-Directory", "c:\\"), win::Exception);
  }
  EXPECT_EQ(ReadFile(IniPath()), before);
  EXPECT_EQ(m_ini.ReadInteger(kSaver, "Corvalen-Speed", 5), 3);
}

TEST_F(IniFileTest, TheFileNameGoesIntoTheMessageAsText) {
  std::string dir_as_file = m_dir / "blocked";
  WriteFile(dir_as_file, "");
  // The parent of this path is a regular file, so the write must fail. The percent signs would
  // garble the message if the name were ever used as a format.
  vcl::TIniFile odd(dir_as_file + "/%s%d%n.ini");
  try {
    odd.WriteInteger(kSaver, "K", 1);
    ADD_FAILURE() << "written below a file";
  } catch (const win::Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + dir_as_file + "/%s%d%n.ini");
  }
}

TEST_F(IniFileTest, ObjectsOnTheSameNameSeeEachOthersWrites) {
  vcl::TIniFile outer("PELMORA.Ini");
  outer.WriteInteger(kSaver, "Corvalen-Speed", 2);
  {
    vcl::TIniFile inner("PELMORA.Ini");
    EXPECT_EQ(inner.ReadInteger(kSaver, "Corvalen-Speed", 5), 2);
    inner.WriteInteger(kSaver, "Corvalen-Chg Delay", 30);
  }
  // The outer object has already read and written nothing since, yet must see the inner one's
  // value: neither may keep a private copy of the file.
  EXPECT_EQ(outer.ReadInteger(kSaver, "Corvalen-Chg Delay", 10), 30);
  EXPECT_EQ(outer.FileName(), "PELMORA.Ini");
}

}  // namespace
