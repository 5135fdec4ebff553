// The picture saver's configuration dialog as the built program shows it
// on a real X server: its place and layout, and the keys that real input
// writes to the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/process.h"
#include "e2e/support/x_client.h"
#include "e2e/support/xvfb.h"
#include "platform/win/profile.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PictureDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::Xvfb::Available() || !e2e::OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    m_lock = std::make_unique<e2e::SerialLock>();
    m_x = std::make_unique<e2e::Xvfb>("640x480x24");
    ASSERT_TRUE(m_x->Running());
    m_client = std::make_unique<e2e::XClient>(m_x->Display());
    ASSERT_TRUE(m_client->Connected());
    fs::create_directories(WinDir());
    fs::create_directories(C() / "bitmaps" / "sub");
    fs::create_directories(C() / "Other");
    e2e::WriteFile((C() / "bitmaps" / "Sky.BMP").string(), "");
    e2e::WriteFile((C() / "bitmaps" / "notes.txt").string(), "");
  }
  void TearDown() override {
    if (m_program && m_program->Running()) {
      m_program->Signal(SIGTERM);
      m_program->Wait(10s);
    }
    m_program.reset();
    m_client.reset();
    m_x.reset();
  }

  fs::path WinDir() const { return fs::path(m_root.Path()) / "windows"; }
  fs::path C() const { return fs::path(m_root.Path()) / "c"; }
  std::string Ini() const { return (WinDir() / "PELMORA.Ini").string(); }

  // Starts "TORVEKA /wenlor" and waits until its dialog is up and loaded.
  e2e::XWindow Start() {
    e2e::EnvChanges env = {{"DISPLAY", m_x->Display()},
                           {"QT_QPA_PLATFORM", std::string("xcb")},
                           {"PELMORA_BACKEND", std::nullopt},
                           {"PELMORA_WINDIR", WinDir().string()},
                           {"PELMORA_DRIVES", "c=" + C().string()},
                           {"XDG_RUNTIME_DIR", m_root.Path()}};
    m_program = std::make_unique<e2e::Process>(TORVEKA_EXE, std::vector<std::string>{"/wenlor"}, env);
    EXPECT_TRUE(m_program->Started());
    std::optional<e2e::XWindow> w;
    EXPECT_TRUE(e2e::WaitFor([&] { return (w = m_client->FindMapped("Configuration")).has_value(); }))
        << m_program->Stderr();
    EXPECT_TRUE(WaitForKey("Corvalen-Chg Delay", "30"));
    m_window = w.value_or(e2e::XWindow{});
    return m_window;
  }

  std::optional<std::string> Key(const std::string& key) const {
    return win::GetPrivateProfileString("Screen Saver", key, Ini());
  }
  bool WaitForKey(const std::string& key, const std::string& value) {
    return e2e::WaitFor([&] { return Key(key) == value; }, 10s);
  }

  // Presses the left button at a place of the dialog's client area.
  void Click(int x, int y, int times = 1) {
    std::vector<std::string> argv = {"xdotool", "mousemove", "--sync", std::to_string(m_window.x + x),
                                     std::to_string(m_window.y + y), "click"};
    if (times > 1) argv.insert(argv.end(), {"--repeat", std::to_string(times), "--delay", "60"});
    argv.push_back("1");
    e2e::ToolResult r = e2e::RunTool(argv, {{"DISPLAY", m_x->Display()}});
    EXPECT_TRUE(r.ended && r.exit_code == 0) << r.err;
  }
  std::uint32_t Pixel(int x, int y) { return m_client->Pixel(m_window.x + x, m_window.y + y); }
  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::ToolResult r = e2e::RunTool(argv, {{"DISPLAY", m_x->Display()}});
    EXPECT_TRUE(r.ended && r.exit_code == 0) << r.err;
  }
  // Owns an X selection with text, as another program's copy would.
  void Own(const char* selection, const std::string& text) {
    e2e::ToolResult r = e2e::RunTool({"sh", "-c", "printf %s \"$1\" | xclip -selection \"$0\"", selection, text},
                                     {{"DISPLAY", m_x->Display()}});
    ASSERT_TRUE(r.ended && r.exit_code == 0) << r.err;
  }
  // Lets the program take and draw what the server sent it.
  void Settle() {
    m_client->Sync();
    std::this_thread::sleep_for(300ms);
  }
  // The rightmost column with dark (text or caret) pixels in a part of the
  // dialog; -1 when there is none.
  int LastDarkColumn(int x, int y, int w, int h) {
    std::vector<std::uint32_t> px = m_client->ReadScreen(m_window.x + x, m_window.y + y, w, h);
    int last = -1;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        std::uint32_t p = px[std::size_t(row * w + col)];
        if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) last = std::max(last, col);
      }
    return last;
  }

  e2e::TempDir m_root;
  std::unique_ptr<e2e::SerialLock> m_lock;
  std::unique_ptr<e2e::Xvfb> m_x;
  std::unique_ptr<e2e::XClient> m_client;
  std::unique_ptr<e2e::Process> m_program;
  e2e::XWindow m_window;
};

// Rows of the folder list: its place (16, 58) within the dialog, 16 pixels
// an entry.
int FolderRowY(int row) { return 58 + 2 + 16 * row + 8; }

TEST_F(PictureDialog, OpensCentredAtItsSizeWithItsLayout) {
  e2e::XWindow w = Start();
  EXPECT_EQ(w.width, 496);
  EXPECT_EQ(w.height, 239);
  // Centred on the 640 x 480 screen, give or take the odd pixel.
  EXPECT_NEAR(w.x, (640 - 496) / 2, 1);
  EXPECT_NEAR(w.y, (480 - 239) / 2, 1);
  // The loading wrote the default folder and the clamped delay, nothing else.
  EXPECT_EQ(Key("Corvalen-Directory"), "c:\\bitmaps");
  EXPECT_EQ(Key("Corvalen-Speed"), std::nullopt);
  EXPECT_EQ(Key("Corvalen-Move"), std::nullopt);
  EXPECT_EQ(Key("Corvalen-Trails"), std::nullopt);

  // The panel in the button face colour (once painted); the folder list's
  // white inside spans its stored rectangle (16, 58, 137 x 97) and no
  // further.
  EXPECT_TRUE(e2e::WaitFor(
      [&] { return Pixel(150, 20) == 0xC0C0C0u && Pixel(16 + 120, 58 + 85) == 0xFFFFFFu; }, 10s));
  EXPECT_EQ(Pixel(16 + 136 - 3, 58 + 96 - 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(16 + 120, 58 + 85), 0xFFFFFFu);
  EXPECT_NE(Pixel(16 - 3, 58 + 85), 0xFFFFFFu);
  EXPECT_NE(Pixel(16 + 137 + 3, 58 + 85), 0xFFFFFFu);
  EXPECT_NE(Pixel(16 + 60, 58 + 97 + 3), 0xFFFFFFu);
  // The title's dark lettering lies within its label's rectangle.
  int dark = 0;
  for (std::uint32_t p : m_client->ReadScreen(w.x + 183, w.y + 4, 130, 29))
    if (p < 0x404040u) ++dark;
  EXPECT_GT(dark, 100);
}

TEST_F(PictureDialog, CenterAndMoveWriteTheRealFile) {
  Start();
  Click(296 + 24 + 8, 84 + 18 + 8);  // Center
  EXPECT_TRUE(WaitForKey("Corvalen-Move", "0"));
  Click(296 + 112 + 8, 84 + 18 + 8);  // Move
  EXPECT_TRUE(WaitForKey("Corvalen-Move", "1"));
}

TEST_F(PictureDialog, ArrowKeysMoveWithinTheRadioGroupAndCheckWhileTabSkipsTheUnchecked) {
  Start();
  Click(296 + 112 + 8, 84 + 18 + 8);  // Move, already chosen: the focus only
  struct Step {
    const char* key;
    const char* move;  // the stored motion after it
  };
  const Step steps[] = {{"Left", "0"}, {"Right", "1"}, {"Up", "0"}, {"Down", "1"}, {"Left", "0"}};
  for (const Step& s : steps) {
    Xdotool({"key", s.key});
    EXPECT_TRUE(WaitForKey("Corvalen-Move", s.move)) << s.key;
  }
  // Center is chosen and the tab stop; Move is not: out and back in by
  // Tab lands on Center, where Right chooses Move again.
  Xdotool({"key", "Tab"});
  Xdotool({"key", "shift+Tab"});
  Xdotool({"key", "Right"});
  EXPECT_TRUE(WaitForKey("Corvalen-Move", "1"));
}

struct PasteCase {
  const char* name;
  std::vector<std::string> xdotool;  // the paste, at the delay box
};
TEST_F(PictureDialog, NoWayOfPastingPutsTextIntoTheDelayBox) {
  Start();
  // Its text field: chgdelay at (296 + 90, 39 + 13) without its arrows.
  const int x = 296 + 90, y = 39 + 13, w = 41 - 15, h = 26;
  if (!e2e::OnPath("xclip")) GTEST_SKIP() << "xclip missing";
  Own("primary", "1452");
  Own("clipboard", "1452");
  const PasteCase cases[] = {{"middle click", {"click", "2"}},
                             {"Ctrl+V", {"key", "ctrl+v"}},
                             {"Shift+Insert", {"key", "shift+Insert"}}};
  // The focus and the caret after the shown "30".
  Click(x + w - 3, y + h / 2);
  for (const PasteCase& c : cases) {
    Settle();
    // The caret blinks: of three looks 350 ms apart, one sees it.
    int text_end = -1;
    for (int look = 0; look < 3; ++look) {
      if (look > 0) std::this_thread::sleep_for(350ms);
      text_end = std::max(text_end, LastDarkColumn(x + 2, y + 3, w - 4, h - 6));
    }
    ASSERT_GT(text_end, 0) << "no text shown";
    Xdotool(c.xdotool);
    Settle();
    // Nothing appeared after the text and its caret.
    EXPECT_LE(LastDarkColumn(x + 2, y + 3, w - 4, h - 6), text_end + 1) << c.name;
    EXPECT_EQ(Key("Corvalen-Chg Delay"), "30") << c.name;
  }
  EXPECT_TRUE(m_program->Running());
}

// Every button but the left, once and twice, on each control that the
// left one works: nothing is written and no window opens.
TEST_F(PictureDialog, OtherButtonsWorkNoControl) {
  e2e::XWindow w = Start();
  struct Place {
    const char* control;
    int x, y;
  };
  const Place places[] = {{"Center", 296 + 24 + 8, 84 + 18 + 8},
                          {"Leave Trails", 296 + 32 + 8, 129 + 40 + 8},
                          {"the spin's upper arrow", 296 + 90 + 41 - 6, 39 + 13 + 6},
                          {"the folder list's first row", 16 + 30, FolderRowY(0)},
                          {"the drive box", 16 + 60, 39 + 123 + 11},
                          {"OK", 422 + 34, 196 + 18}};
  const std::size_t windows = m_client->MappedTopLevels().size();
  for (const Place& at : places) {
    // Moved once: a synchronous move to where the pointer already is waits
    // for ever.
    Xdotool({"mousemove", "--sync", std::to_string(w.x + at.x), std::to_string(w.y + at.y)});
    for (const char* button : {"2", "3", "8", "9"})
      for (const char* times : {"1", "2"}) {
        Xdotool({"click", "--repeat", times, "--delay", "60", button});
        Settle();
        const std::string what = std::string(at.control) + ", button " + button + " x" + times;
        EXPECT_EQ(m_client->MappedTopLevels().size(), windows) << what << " opened a window";
        EXPECT_EQ(Key("Corvalen-Directory"), "c:\\bitmaps") << what;
        EXPECT_EQ(Key("Corvalen-Move"), std::nullopt) << what;
        EXPECT_EQ(Key("Corvalen-Trails"), std::nullopt) << what;
        EXPECT_EQ(Key("Corvalen-Chg Delay"), "30") << what;
        ASSERT_TRUE(m_program->Running()) << what;
      }
  }
}

TEST_F(PictureDialog, OpeningAnotherFolderWritesIt) {
  Start();
  // Entries: c:\, bitmaps, sub. Opening c:\ lists bitmaps and other.
  Click(16 + 30, FolderRowY(0), 2);
  EXPECT_TRUE(WaitForKey("Corvalen-Directory", "c:\\"));
  Click(16 + 30, FolderRowY(2), 2);
  EXPECT_TRUE(WaitForKey("Corvalen-Directory", "c:\\other"));
}

TEST_F(PictureDialog, TheSpinArrowWritesTheDelay) {
  Start();
  Click(296 + 90 + 41 - 6, 39 + 13 + 6);  // the upper arrow of chgdelay
  EXPECT_TRUE(WaitForKey("Corvalen-Chg Delay", "31"));
}

TEST_F(PictureDialog, OkEndsTheProgramWithZero) {
  Start();
  Click(422 + 34, 196 + 18);
  ASSERT_TRUE(m_program->Wait(20s));
  EXPECT_TRUE(m_program->Exited());
  EXPECT_EQ(m_program->ExitCode(), 0);
}

TEST_F(PictureDialog, TheCloseCommandEndsTheProgramWithZero) {
  e2e::XWindow w = Start();
  m_client->SendClose(w.id);
  ASSERT_TRUE(m_program->Wait(20s));
  EXPECT_TRUE(m_program->Exited());
  EXPECT_EQ(m_program->ExitCode(), 0);
  // Closing takes nothing back.
  EXPECT_EQ(Key("Corvalen-Directory"), "c:\\bitmaps");
}

}  // namespace
