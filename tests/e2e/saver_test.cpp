// The built savers on a real X server: their window, the closing input,
// the close signals, a lost display.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Any colour but black would do: on a black root, a missing saver window could pass for one that
// covers the screen.
constexpr std::uint32_t kDesktopBlue = 0x336699;

// Each test runs once for every program in AllPrograms(), with the executable and its settings
// prefix taken from the parameter.
class SaverTest : public RealDisplay, public ::testing::WithParamInterface<ProgramInfo> {
 protected:
  // A stored speed whose interval is 0: the animation never runs, so the
  // window stays as the showing made it.
  void StopAnimation() { WriteIni(std::string("[Screen Saver]\n") + GetParam().key_prefix + "-Speed=501\n"); }

  // Returns only after the full-screen window is up, or the wait for it has failed. The settings
  // must be written before the call, as the program is started here. A missing window is a
  // non-fatal failure and leaves m_window at 0.
  std::unique_ptr<Process> StartSaver(const std::vector<std::string>& args = {}) {
    auto p = Start(GetParam().exe, args);
    auto w = WaitForFullScreen();
    EXPECT_TRUE(w.has_value()) << "no full-screen window; stderr: " << p->Stderr();
    if (w) m_window = w->id;
    return p;
  }

  xcb_window_t m_window = 0;
};

TEST_P(SaverTest, CoversTheScreenBlackWithoutPointer) {
  StopAnimation();
  X().SetRootColor(kDesktopBlue);
  // Makes sure the blue is really on the screen first, so that the later black must come from the
  // saver.
  ASSERT_TRUE(ScreenIs(kDesktopBlue));
  auto p = StartSaver();
  EXPECT_TRUE(WaitFor([&] { return ScreenIs(0x000000); })) << "the screen is not all black";
  EXPECT_TRUE(X().PointerInvisible());
  EXPECT_TRUE(p->Running());
}

TEST_P(SaverTest, KeyPressLeavesItOpenAndTheReleaseClosesWithZero) {
  StopAnimation();
  auto p = StartSaver();
  // Key events go to the window with the input focus, so the saver's window is given it
  // explicitly.
  X().Focus(m_window);
  Xdotool({"keydown", "a"});
  // Press and release are sent apart with a pause between them, so that a saver closing on the
  // press is caught still holding the key.
  Settle();
  EXPECT_TRUE(p->Running()) << "a key press closed the saver";
  Xdotool({"keyup", "a"});
  ASSERT_TRUE(p->Wait(10s)) << "a key release did not close the saver";
  EXPECT_TRUE(p->Exited());
  EXPECT_EQ(p->ExitCode(), 0);
}

// Left, middle, right and the two side buttons: the press leaves the saver
// open, the release closes it. The wheel, which the platform did not
// have, does nothing.
TEST_P(SaverTest, EachButtonsReleaseClosesItsPressAndTheWheelDoNot) {
  StopAnimation();
  for (const char* button : {"1", "2", "3", "8", "9"}) {
    auto p = StartSaver();
    X().Focus(m_window);
    if (std::string(button) == "1") {
      Xdotool({"click", "4", "click", "5", "click", "6", "click", "7"});
      Settle();
      EXPECT_TRUE(p->Running()) << "the wheel closed the saver";
    }
    Xdotool({"mousedown", button});
    Settle();
    EXPECT_TRUE(p->Running()) << "button " << button << " pressed closed the saver";
    Xdotool({"mouseup", button});
    ASSERT_TRUE(p->Wait(10s)) << "button " << button << " released, the saver still runs";
    EXPECT_EQ(p->ExitCode(), 0);
    // The next start must not find this one's window.
    ASSERT_TRUE(WaitFor([&] { return X().MappedTopLevels().empty(); }));
  }
}

TEST_P(SaverTest, FirstMouseMoveIsIgnoredTheSecondCloses) {
  StopAnimation();
  auto p = StartSaver();
  Xdotool({"mousemove", "100", "100"});
  // The pause lets the first move be handled by itself before the second, a single pixel further,
  // is sent.
  Settle();
  EXPECT_TRUE(p->Running()) << "the first move closed the saver";
  Xdotool({"mousemove", "101", "100"});
  ASSERT_TRUE(p->Wait(10s)) << "the second move did not close the saver";
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_P(SaverTest, ASecondInstanceEndsAtOnceWithZero) {
  StopAnimation();
  auto first = StartSaver();
  // Start is used here because StartSaver's wait would be met by the first saver's window. The
  // first saver is known to be up by now, as its own StartSaver has returned.
  auto second = Start(GetParam().exe);
  ASSERT_TRUE(second->Wait(10s)) << "the second instance kept running";
  EXPECT_EQ(second->ExitCode(), 0);
  EXPECT_TRUE(first->Running());
  // It showed nothing: the first saver's window is still the only one.
  int full_screen = 0;
  for (const XWindow& w : X().MappedTopLevels())
    if (w.width == X().ScreenWidth() && w.height == X().ScreenHeight()) ++full_screen;
  EXPECT_EQ(full_screen, 1);
}

// The title becomes part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SaverTest, ::testing::ValuesIn(AllPrograms()),
                         [](const auto& info) { return std::string(info.param.title); });

// Input that closes, and input that does not, on one saver.
class QuintareInput : public RealDisplay {
 protected:
  // Writes its own settings with the stopped animation, so tests that need another speed call
  // Start directly. The window also gets the focus here, ready for the keys a test sends.
  std::unique_ptr<Process> StartSaver(const std::vector<std::string>& args = {}, const EnvChanges& env = {}) {
    WriteIni("[Screen Saver]\nVessaro-Speed=501\n");
    auto p = Start(Quintare().exe, args, env);
    auto w = WaitForFullScreen();
    EXPECT_TRUE(w.has_value()) << p->Stderr();
    if (w) X().Focus(w->id);
    return p;
  }
};

struct KeyCase {
  const char* keysym;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it the parameter would be printed as raw bytes, here those of a pointer.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.keysym; }

class KeyRelease : public QuintareInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRelease, Closes) {
  auto p = StartSaver();
  Xdotool({"keydown", GetParam().keysym});
  Settle();
  EXPECT_TRUE(p->Running());
  Xdotool({"keyup", GetParam().keysym});
  ASSERT_TRUE(p->Wait(10s)) << GetParam().keysym << " released, the saver still runs";
  EXPECT_EQ(p->ExitCode(), 0);
}

// Besides plain keys, the list has ones that toolkits often treat specially, such as Alt and F10
// for menus and Tab for moving the focus; their release has to close the saver as well.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRelease,
                         ::testing::Values(KeyCase{"Alt_L"}, KeyCase{"F10"}, KeyCase{"Shift_L"},
                                           KeyCase{"Escape"}, KeyCase{"space"}, KeyCase{"Tab"}),
                         [](const auto& info) { return std::string(info.param.keysym); });


// Busy loops on every core for as long as it lives.
class BusyCores {
 public:
  BusyCores() {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) m_pids.push_back(pid);
    }
  }
  ~BusyCores() {
    for (pid_t pid : m_pids) kill(pid, SIGKILL);
    for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<pid_t> m_pids;
};

// The server repeats a held key; the saver must not take a repeat for the
// release, however late it gets to its input.
TEST_F(QuintareInput, AKeyHeldWhileEveryCoreIsBusyLeavesItOpenAndItsReleaseCloses) {
  ToolResult q = RunTool({"xset", "q"}, Env());
  ASSERT_NE(q.out.find("auto repeat:  on"), std::string::npos) << "the server does not repeat keys:\n" << q.out;
  auto p = StartSaver();
  {
    BusyCores busy;
    Xdotool({"keydown", "a"});
    // Held for some forty repeats at the server's default rate.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(p->Running()) << "a held key closed the saver";
    Xdotool({"keyup", "a"});
    ASSERT_TRUE(p->Wait(20s)) << "the release did not close the saver";
  }
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_F(QuintareInput, AClickEndsTheProgramOnceWithZero) {
  auto p = StartSaver();
  // Press and release follow each other without a pause here, unlike in the button tests above.
  Xdotool({"click", "1"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_TRUE(p->Exited());
  EXPECT_EQ(p->ExitCode(), 0);
}

struct SignalCase {
  int signo;
  const char* name;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << "SIG" << c.name; }

class CloseSignal : public QuintareInput, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CloseSignal, TakesTheClosePathAndEndsWithZero) {
  auto p = StartSaver();
  p->Signal(GetParam().signo);
  ASSERT_TRUE(p->Wait(10s));
  // A signal's default action would also end the process, but then Exited is false; only a normal
  // exit shows that the program handled the signal itself.
  EXPECT_TRUE(p->Exited()) << "ended by the signal itself";
  EXPECT_EQ(p->ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignal,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGINT, "INT"},
                                           SignalCase{SIGHUP, "HUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuintareInput, ASignalWhileAnErrorBoxIsOpenStillEndsTheProgram) {
  // Speed 0 makes the activation fail and open its error box. The signal then arrives while the
  // program waits for the box to be answered, and the exit code must still be 0.
  WriteIni("[Screen Saver]\nVessaro-Speed=0\n");
  auto p = Start(Quintare().exe);
  ASSERT_TRUE(WaitForWindow("Quintare")) << p->Stderr();
  p->Signal(SIGTERM);
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_TRUE(p->Exited());
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_F(QuintareInput, ALostDisplayEndsTheProgramWithoutHangOrCore) {
  auto p = StartSaver();
  Server().Stop();
  ASSERT_TRUE(p->Wait(20s)) << "the saver hangs without its display";
  // Only the manner of the end is checked, a normal exit and not a signal such as an abort; the
  // exit code is left open.
  EXPECT_FALSE(p->Signaled()) << "ended by a signal";
  EXPECT_TRUE(p->Exited());
}

TEST_F(QuintareInput, AFailingActivationShowsOneBoxAboveTheSaverAndTheSaverGoesOn) {
  // Speed 0: "Division by zero" in the activation's speed step.
  WriteIni("[Screen Saver]\nVessaro-Speed=0\n");
  auto p = Start(Quintare().exe);
  auto box = WaitForWindow("Quintare");
  ASSERT_TRUE(box.has_value()) << "no box captioned with the default title; " << p->Stderr();
  // Gives further boxes the time to appear before they are counted.
  Settle();
  int boxes = 0;
  for (const XWindow& w : X().MappedTopLevels()) boxes += w.name == "Quintare";
  EXPECT_EQ(boxes, 1) << "a cascade of boxes";
  // Centred on the screen, above the saver window.
  EXPECT_EQ(box->x, (X().ScreenWidth() - box->width) / 2);
  EXPECT_EQ(box->y, (X().ScreenHeight() - box->height) / 2);
  auto windows = X().MappedTopLevels();
  ASSERT_FALSE(windows.empty());
  // This relies on MappedTopLevels listing the windows from bottom to top, so the last one is the
  // topmost.
  EXPECT_EQ(windows.back().id, box->id) << "the box is not the topmost window";
  // Answered by its close command: a key's release would reach the saver
  // once the box has gone, and close it.
  X().SendClose(box->id);
  EXPECT_TRUE(WaitFor([&] { return !X().FindMapped("Quintare").has_value(); })) << "the box stayed";
  Settle();
  EXPECT_TRUE(p->Running());
  // The saver was started without StartSaver, so its window is looked up and given the focus here
  // before the closing key is sent.
  auto saver = WaitForFullScreen();
  ASSERT_TRUE(saver.has_value());
  X().Focus(saver->id);
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(10s));
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_F(QuintareInput, NoFreeTimerWhileCreatingTheFormIsAnApplicationErrorAndExitOne) {
  // A speed other than 501 is needed, because 501 stands for an interval of 0, at which the
  // animation never runs.
  WriteIni("[Screen Saver]\nVessaro-Speed=5\n");
  auto p = Start(Quintare().exe, {}, {{"PELMORA_TIMER_LIMIT", "0"}});
  auto box = WaitForWindow("Application Error");
  ASSERT_TRUE(box.has_value()) << p->Stderr();
  X().Focus(box->id);
  Xdotool({"key", "Return"});
  ASSERT_TRUE(p->Wait(10s));
  // The code 1 tells this failed start from the ordinary closing, which ends with 0.
  EXPECT_EQ(p->ExitCode(), 1);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// On a screen scaled by 2 the saver still covers every device pixel.
TEST_F(QuintareInput, OnAScaledScreenTheSaverCoversEveryPixelBlack) {
  X().SetRootColor(0x336699);
  // With a factor of 2, Qt counts 640 device pixels as 320 units. A window sized in the wrong unit
  // would leave blue root showing, which ScreenIs would find.
  auto p = StartSaver({}, {{"QT_SCALE_FACTOR", "2"}});
  EXPECT_TRUE(WaitFor([&] { return ScreenIs(0x000000); })) << "the screen is not all black";
  Xdotool({"key", "a"});
  ASSERT_TRUE(p->Wait(std::chrono::seconds(10)));
  EXPECT_EQ(p->ExitCode(), 0);
}

}  // namespace
}  // namespace e2e
