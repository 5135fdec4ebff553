// The configuration dialogs of the built programs on a real X server: the
// window, a user's scroll on the speed bar written to the real settings
// file, and the ways to close.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/win/profile.h"
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct DialogCase {
  ProgramInfo program;
  int width, height;           // the client area
  int right_arrow_x, arrow_y;  // inside the speed bar's right arrow
  int bar_x, bar_y, bar_w;     // the speed bar, 17 high
  int ok_x, ok_y;              // the OK button, 68 x 37
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.program.title; }

// The speed bar's place in each dialog, from its parents' places.
const DialogCase kQuintare{Quintare(), 298, 182, 7 + 48 + 193 - 8, 8 + 92 + 8, 7 + 48, 8 + 92, 193, 216, 136};
const DialogCase kMordavel{Mordavel(), 298, 182, 7 + 48 + 193 - 8, 8 + 92 + 8, 7 + 48, 8 + 92, 193, 216, 136};
const DialogCase kTorveka{Torveka(), 496, 239, 296 + 33 + 129 - 8, 129 + 16 + 8, 296 + 33, 129 + 16, 129, 422, 196};

class DialogTest : public RealDisplay, public ::testing::WithParamInterface<DialogCase> {
 protected:
  std::string SpeedLine(int v) const { return std::string(GetParam().program.key_prefix) + "-Speed=" + std::to_string(v); }
  std::optional<std::string> Speed() const {
    return win::GetPrivateProfileString("Screen Saver", std::string(GetParam().program.key_prefix) + "-Speed",
                                        IniPath());
  }
  bool WaitForSpeed(int v) {
    return WaitFor([&] { return Speed() == std::to_string(v); }, 10s);
  }
  // The pointer over the speed bar's trough, left of its right arrow.
  void PointAtSpeedBar() {
    Xdotool({"mousemove", "--sync", std::to_string(m_window.x + GetParam().right_arrow_x - 40),
             std::to_string(m_window.y + GetParam().arrow_y)});
  }

  std::unique_ptr<Process> Open() {
    auto p = Start(GetParam().program.exe, {"/wenlor"});
    auto w = WaitForWindow("Configuration");
    EXPECT_TRUE(w.has_value()) << "no window titled exactly \"Configuration\"; " << p->Stderr();
    if (w) m_window = *w;
    Settle();
    return p;
  }

  XWindow m_window;
};

TEST_P(DialogTest, IsTitledConfigurationWithItsClientSizeCentred) {
  auto p = Open();
  EXPECT_EQ(m_window.width, GetParam().width);
  EXPECT_EQ(m_window.height, GetParam().height);
  EXPECT_EQ(m_window.x, (X().ScreenWidth() - GetParam().width) / 2);
  EXPECT_EQ(m_window.y, (X().ScreenHeight() - GetParam().height) / 2);
  EXPECT_TRUE(p->Running());
}

TEST_P(DialogTest, AClickOnTheSpeedBarsRightArrowWritesTheSpeed) {
  auto p = Open();
  EXPECT_EQ(Ini().find(SpeedLine(6)), std::string::npos);
  Xdotool({"mousemove", std::to_string(m_window.x + GetParam().right_arrow_x),
           std::to_string(m_window.y + GetParam().arrow_y), "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return Ini().find(SpeedLine(6)) != std::string::npos; }, 10s))
      << "settings file:\n" << Ini();
  EXPECT_NE(Ini().find("[Screen Saver]"), std::string::npos);
  EXPECT_TRUE(p->Running());
}

struct SpeedKey {
  const char* key;
  int from_five;  // the stored speed after one press at 5
};

// Left and Up step towards Slow, Right and Down towards Fast.
constexpr SpeedKey kSpeedKeys[] = {{"Left", 4}, {"Right", 6}, {"Up", 4},    {"Down", 6},
                                   {"Prior", 3}, {"Next", 7}, {"Home", 1}, {"End", 10}};

TEST_P(DialogTest, EachKeyOnTheSpeedBarStoresTheSpeedTowardsItsArrow) {
  auto p = Open();
  X().Focus(m_window.id);
  // OK has the focus at first; the speed bar is the next tab stop.
  Xdotool({"key", "Tab"});
  int speed = 5;
  for (const SpeedKey& k : kSpeedKeys) {
    if (speed != 5) {
      // Back to 5: the top, then two page steps.
      Xdotool({"key", "Home", "Next", "Next"});
      ASSERT_TRUE(WaitForSpeed(5)) << "after " << k.key << ": " << Speed().value_or("(none)");
    }
    Xdotool({"key", k.key});
    EXPECT_TRUE(WaitForSpeed(k.from_five)) << k.key << " at 5 stored " << Speed().value_or("(none)");
    speed = k.from_five;
  }
  EXPECT_TRUE(p->Running());
}

// The focus shows: OK's look changes when the focus leaves it for the
// speed bar, and the speed bar's when it comes.
TEST_P(DialogTest, TheFocusedControlShowsAMark) {
  auto p = Open();
  const DialogCase& c = GetParam();
  auto ok = [&] { return X().ReadScreen(m_window.x + c.ok_x, m_window.y + c.ok_y, 68, 37); };
  auto bar = [&] { return X().ReadScreen(m_window.x + c.bar_x, m_window.y + c.bar_y, c.bar_w, 17); };
  // Once drawn: not one colour, and the same on two looks.
  auto drawn = [](const std::function<std::vector<std::uint32_t>()>& read) {
    std::vector<std::uint32_t> last;
    WaitFor([&] {
      std::vector<std::uint32_t> now = read();
      bool done = now == last && std::count(now.begin(), now.end(), now.front()) != std::ptrdiff_t(now.size());
      last = std::move(now);
      return done;
    });
    return last;
  };
  const auto ok_focused = drawn(ok), bar_plain = drawn(bar);
  X().Focus(m_window.id);
  Xdotool({"key", "Tab"});
  EXPECT_TRUE(WaitFor([&] { return ok() != ok_focused; }, 10s)) << "OK looked the same with the focus";
  EXPECT_TRUE(WaitFor([&] { return bar() != bar_plain; }, 10s)) << "the speed bar looks the same with the focus";
  EXPECT_TRUE(p->Running());
}

TEST_P(DialogTest, ARightClickOnTheSpeedBarOpensNothingAndAWheelNotchIsOneLineStep) {
  auto p = Open();
  PointAtSpeedBar();
  const std::size_t windows = X().MappedTopLevels().size();
  Xdotool({"click", "3"});
  Settle();
  EXPECT_EQ(X().MappedTopLevels().size(), windows) << "a window opened on the right click";
  EXPECT_EQ(Speed(), std::nullopt);
  // Up towards Slow, down towards Fast, a line step a notch.
  Xdotool({"click", "4"});
  EXPECT_TRUE(WaitForSpeed(4)) << Speed().value_or("(none)");
  Xdotool({"click", "5"});
  EXPECT_TRUE(WaitForSpeed(5)) << Speed().value_or("(none)");
  Xdotool({"click", "5"});
  EXPECT_TRUE(WaitForSpeed(6)) << Speed().value_or("(none)");
  EXPECT_TRUE(p->Running());
}

// Buttons and keys the platform did not know, and its scroll bar's
// unused middle button, move nothing.
TEST_P(DialogTest, ButtonsAndKeysThePlatformDidNotKnowLeaveTheSpeed) {
  auto p = Open();
  X().Focus(m_window.id);
  Xdotool({"key", "Tab"});
  PointAtSpeedBar();
  const std::vector<std::vector<std::string>> inputs = {
      {"click", "2"}, {"click", "8"}, {"click", "9"},
      {"key", "XF86AudioPlay"}, {"key", "XF86AudioRaiseVolume"}, {"key", "XF86Back"}, {"key", "XF86Forward"}};
  for (const auto& input : inputs) {
    Xdotool(input);
    Settle();
    EXPECT_EQ(Speed(), std::nullopt) << input[0] << " " << input[1];
  }
  // The bar still has the focus and takes its keys.
  Xdotool({"key", "Right"});
  EXPECT_TRUE(WaitForSpeed(6)) << Speed().value_or("(none)");
  EXPECT_TRUE(p->Running());
}

TEST_P(DialogTest, TheWindowsCloseCommandEndsTheProgramWithZero) {
  auto p = Open();
  X().SendClose(m_window.id);
  ASSERT_TRUE(p->Wait(10s)) << "the close command did not end the dialog";
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_P(DialogTest, EnterPressesOkAndEndsTheProgramWithZero) {
  auto p = Open();
  X().Focus(m_window.id);
  Xdotool({"key", "Return"});
  ASSERT_TRUE(p->Wait(10s)) << "Enter did not press OK";
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_P(DialogTest, EscapeDoesNothingThereIsNoCancel) {
  auto p = Open();
  X().Focus(m_window.id);
  Xdotool({"key", "Escape"});
  Settle();
  EXPECT_TRUE(p->Running());
  EXPECT_TRUE(X().FindMapped("Configuration").has_value());
}

TEST_P(DialogTest, TerminationTakesTheClosePathAndEndsWithZero) {
  auto p = Open();
  p->Signal(SIGTERM);
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_TRUE(p->Exited());
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_P(DialogTest, OpensWhileASaverOfTheSameProgramRuns) {
  WriteIni(std::string("[Screen Saver]\n") + SpeedLine(501) + "\n");
  auto saver = Start(GetParam().program.exe);
  ASSERT_TRUE(WaitForFullScreen().has_value());
  auto p = Open();
  EXPECT_TRUE(p->Running());
  EXPECT_TRUE(saver->Running());
}

INSTANTIATE_TEST_SUITE_P(Programs, DialogTest, ::testing::Values(kTorveka, kQuintare, kMordavel),
                         [](const auto& info) { return std::string(info.param.program.title); });

// What the picture saver's dialog writes when it opens on an empty file.
TEST_F(RealDisplay, PictureDialogWritesItsDelayWhenOpened) {
  auto p = Start(Torveka().exe, {"/wenlor"});
  ASSERT_TRUE(WaitForWindow("Configuration").has_value()) << p->Stderr();
  EXPECT_TRUE(WaitFor([&] { return Ini().find("Corvalen-Chg Delay=30") != std::string::npos; }, 10s)) << Ini();
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Dialogs keep their layout and grow with the screen's scale factor.
TEST_F(RealDisplay, OnAScaledScreenTheDialogIsScaled) {
  auto p = Start(Quintare().exe, {"/wenlor"}, {{"QT_SCALE_FACTOR", "2"}});
  auto w = WaitForWindow("Configuration");
  ASSERT_TRUE(w.has_value()) << p->Stderr();
  EXPECT_EQ(w->width, 2 * 298);
  EXPECT_EQ(w->height, 2 * 182);
  Settle();
  // The speed bar's right arrow at twice its place.
  Xdotool({"mousemove", std::to_string(w->x + 2 * (7 + 48 + 193 - 8)), std::to_string(w->y + 2 * (8 + 92 + 8)),
           "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return Ini().find("Vessaro-Speed=6") != std::string::npos; })) << Ini();
}

}  // namespace
}  // namespace e2e
