// The Qt backend itself, in this process, on its own Xvfb: timers, boxes,
// the saver window's presenting (through shared memory and through Qt's
// painting) and input, and the desktop surface. Only the backend's
// interface and the X server are used to look at it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "picture/saveunit.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/qt/desktop.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/backend/qt/saver_window.h"
#include "platform/backend/qt/x11_desktop.h"
#include "platform/vcl/forms.h"
#include "platform/win/bmp.h"
#include "support/process.h"
#include "support/x_client.h"
#include "support/xvfb.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// SetUp gives the root window this colour before each test, so a pixel that reads back as kBlue
// shows the bare root. The desktop tests wait for it to know that their drawing is gone.
constexpr std::uint32_t kBlue = 0x336699;

// One server and one backend for the whole test process: Qt's application
// object is made once.
struct Shared {
  std::unique_ptr<Xvfb> xvfb;
  std::unique_ptr<XClient> x;
  // Empty while a test runs: SetUp moves the backend into the installed slot and TearDown takes it
  // back, so tests reach it through B() and not through here.
  std::unique_ptr<backend::Backend> backend;
  std::unique_ptr<TempDir> runtime;
};

// Null until the first suite that finds an Xvfb. It then stays set, so the suites after it share
// the same server and backend.
Shared* g_shared = nullptr;

// Runs at exit and ends things in the order of their dependence: the backend and the client
// connection go while the server still answers them, and the runtime directory goes last.
void EndShared() {
  if (!g_shared) return;
  g_shared->backend.reset();
  g_shared->x.reset();
  g_shared->xvfb.reset();
  g_shared->runtime.reset();
}

// Counts what the window reports, so that a test can wait for an exact number of events. Key
// presses are dropped and only releases are kept, in order; the last position is set by moves and
// by button releases alike.
class RecordedEvents : public backend::WindowEvents {
 public:
  void NativeKeyDown(std::uint16_t, unsigned) override {}
  void NativeKeyUp(std::uint16_t key, unsigned) override { key_ups.push_back(key); }
  void NativeMouseDown(backend::MouseButton, unsigned, int, int) override { ++downs; }
  void NativeMouseUp(backend::MouseButton, unsigned, int x, int y) override {
    ++ups;
    last_x = x;
    last_y = y;
  }
  void NativeMouseMove(unsigned, int x, int y) override {
    ++moves;
    last_x = x;
    last_y = y;
  }
  void NativeClose() override { ++closes; }
  std::vector<std::uint16_t> key_ups;
  int downs = 0, ups = 0, moves = 0, closes = 0, last_x = -1, last_y = -1;
};

class QtBackendTest : public ::testing::Test {
 protected:
  // gtest calls this once for every suite built on this fixture, so all but the first successful
  // call return at once.
  static void SetUpTestSuite() {
    if (g_shared || !Xvfb::Available()) return;
    g_shared = new Shared;
    g_shared->xvfb = std::make_unique<Xvfb>();
    // Leaves g_shared set but without a backend. SetUp takes that as a reason to skip, and later
    // suites do not try the server again.
    if (!g_shared->xvfb->Running()) return;
    g_shared->runtime = std::make_unique<TempDir>();
    // The environment must be complete before the backend is made, because Qt picks its platform,
    // display and scaling when its application object is constructed. The variables unset below
    // could send it to another platform, or scale the window so that its sizes no longer match the
    // screen's pixels.
    setenv("DISPLAY", g_shared->xvfb->Display().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", g_shared->runtime->Path().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("QT_SCALE_FACTOR");
    g_shared->x = std::make_unique<XClient>(g_shared->xvfb->Display());
    // Static because Qt's application object keeps referring to argc and argv for as long as it
    // lives, which is well past the end of this function.
    static int argc = 1;
    static char name[] = "qt_backend_test";
    static char* argv[] = {name, nullptr};
    g_shared->backend = std::make_unique<backend::qt::QtBackend>(argc, argv);
    // Exit handlers run in reverse order of registration. Registering this one after the backend
    // is made lets it run before the handlers and static destructors registered up to then.
    std::atexit(EndShared);
  }

  void SetUp() override {
    if (!g_shared || !g_shared->backend) GTEST_SKIP() << "Xvfb is not available";
    // Whatever backend was installed before is kept aside for the length of the test; TearDown
    // puts it back.
    m_previous = backend::Uninstall();
    backend::Install(std::move(g_shared->backend));
    X().SetRootColor(kBlue);
  }

  void TearDown() override {
    // gtest calls TearDown after a skipped SetUp too, and there g_shared may be null.
    if (!backend::Installed()) return;
    g_shared->backend = backend::Uninstall();
    if (m_previous) backend::Install(std::move(m_previous));
  }

  backend::Backend& B() { return backend::Current(); }
  XClient& X() { return *g_shared->x; }
  const std::string& Display() const { return g_shared->xvfb->Display(); }

  // Runs the backend's loop for about ms milliseconds.
  void Pump(unsigned ms) {
    // The loop has no time limit of its own, so a timer ends it. An id of 0 means that no timer
    // was free, and running the loop then could last for ever. The timer repeats, hence the
    // StopTimer afterwards.
    int id = B().StartTimer(ms, [this] { B().QuitLoop(); });
    ASSERT_NE(id, 0);
    B().RunLoop();
    B().StopTimer(id);
  }
  // Runs the loop until cond holds (checked every 20 ms) or limit passes.
  bool PumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns without
    // running the loop, and one that comes true during the last Pump still counts.
    while (!cond()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Pump(20);
    }
    return true;
  }

  // Runs the tool to its end without running the loop. The input it makes reaches m_events only
  // when the caller pumps next.
  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ToolResult r = RunTool(argv, {{"DISPLAY", Display()}});
    ASSERT_TRUE(r.ended && r.exit_code == 0) << r.err;
  }

  std::unique_ptr<backend::Backend> m_previous;
};

// --- timers ---

TEST_F(QtBackendTest, TheTimerPoolRunsOutAndAStoppedTimerIsFreeAgain) {
  std::vector<int> ids;
  for (int i = 0; i < 32; ++i) {
    int id = B().StartTimer(1000, [] {});
    ASSERT_NE(id, 0) << "timer " << i;
    ids.push_back(id);
  }
  // All 32 timers are taken, so the thirty-third request is refused with 0. The loop never runs in
  // this test, and none of the empty callbacks is called.
  EXPECT_EQ(B().StartTimer(1000, [] {}), 0);
  B().StopTimer(ids.back());
  ids.pop_back();
  int again = B().StartTimer(1000, [] {});
  EXPECT_NE(again, 0);
  ids.push_back(again);
  for (int id : ids) B().StopTimer(id);
}

TEST_F(QtBackendTest, ALateTimerFiresOnceNotInABurst) {
  int ticks = 0;
  int id = B().StartTimer(50, [&] { ++ticks; });
  ASSERT_NE(id, 0);
  // Ten periods pass without the loop running.
  std::this_thread::sleep_for(500ms);
  // Started only after the sleep, so the loop runs for about 10 ms, less than one 50 ms period. A
  // second tick could only be one that was made up for the time slept.
  int quit = B().StartTimer(10, [this] { B().QuitLoop(); });
  B().RunLoop();
  B().StopTimer(quit);
  B().StopTimer(id);
  EXPECT_EQ(ticks, 1);
}

TEST_F(QtBackendTest, IntervalsBelowTenMillisecondsRunAtTen) {
  int ticks = 0;
  int id = B().StartTimer(1, [&] { ++ticks; });
  ASSERT_NE(id, 0);
  auto start = std::chrono::steady_clock::now();
  Pump(200);
  // The bound below uses the time measured and not the 200 ms asked for, so a slow machine does
  // not fail the test. For 200 ms it allows 21 ticks, where a timer really running at 1 ms could
  // bring about 200.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  B().StopTimer(id);
  EXPECT_GE(ticks, 1);
  // At 10 ms no more than one tick per 10 ms can have come.
  EXPECT_LE(ticks, ms / 10 + 1) << ticks << " ticks in " << ms << " ms";
}

TEST_F(QtBackendTest, ATickMayStopItsOwnTimer) {
  int ticks = 0;
  int id = 0;
  // The callback holds id by reference: it reads the value assigned after StartTimer has returned,
  // since no tick comes before the loop runs.
  id = B().StartTimer(10, [&] {
    ++ticks;
    B().StopTimer(id);
  });
  Pump(100);
  EXPECT_EQ(ticks, 1);
}

// --- boxes ---

// Answers the box captioned so from another thread, as a user would with
// the window's close command; records whether it was seen.
class BoxAnswerer {
 public:
  BoxAnswerer(const std::string& display, std::string caption)
      : m_thread([this, display, caption] {
          // A connection of its own, opened on this thread, because the test's thread is held
          // inside MessageBox while the box is looked for and closed.
          XClient x(display);
          std::optional<XWindow> box;
          WaitFor([&] { return (box = x.FindMapped(caption)).has_value(); }, 10s);
          if (!box) return;
          // The window is stored before the atomic flag is set. A reader that sees the flag true
          // can therefore read found without a lock.
          found = *box;
          seen = true;
          // Open a while: ticks must not run under it.
          std::this_thread::sleep_for(300ms);
          x.SendClose(box->id);
        }) {}
  // Waits for the thread, so it cannot outlive the members it writes to. When no box turns up,
  // this can take the full 10 s of the search.
  ~BoxAnswerer() { m_thread.join(); }
  std::atomic<bool> seen{false};
  XWindow found;

 private:
  // Declared last because members are constructed in the order of declaration: seen and found must
  // exist before the thread starts to write to them.
  std::thread m_thread;
};

TEST_F(QtBackendTest, AMessageBoxIsCentredWithItsExactCaptionAndHoldsTheTicks) {
  int ticks = 0;
  // The box stays open for at least 300 ms, some thirty periods of this timer, so ticks that were
  // not held would show in the count.
  int id = B().StartTimer(10, [&] { ++ticks; });
  int before = 0, after = 0;
  {
    BoxAnswerer answer(Display(), "Quintare");
    before = ticks;
    B().MessageBox("Quintare", "Division by zero.", backend::BoxIcon::Stop);
    after = ticks;
    EXPECT_TRUE(answer.seen) << "no window captioned exactly \"Quintare\"";
    EXPECT_EQ(answer.found.x, (X().ScreenWidth() - answer.found.width) / 2);
    EXPECT_EQ(answer.found.y, (X().ScreenHeight() - answer.found.height) / 2);
  }
  B().StopTimer(id);
  EXPECT_EQ(after, before) << "ticks ran while the box was open";
}

// --- the saver window ---

class SaverWindowTest : public QtBackendTest {
 protected:
  void SetUp() override {
    QtBackendTest::SetUp();
    // A skip in the base SetUp returns from that function only. Without this check the lines below
    // would run with no Qt backend installed.
    if (IsSkipped()) return;
    m_form = std::make_unique<vcl::TForm>(nullptr);
    m_form->BorderStyle = vcl::TBorderStyle::bsNone;
    m_form->WindowState = vcl::TWindowState::wsMaximized;
    m_form->FormStyle = vcl::TFormStyle::fsStayOnTop;
    m_form->SetCaption("Saver Caption");
    m_peer = B().CreateWindow(*m_form, m_events);
    m_peer->Show();
    // The form takes over the window's size before Canvas makes the surface, so that the surface
    // has a pixel for each one of the 640 by 480 the tests fill.
    m_form->SetClientWidth(m_peer->ClientWidth());
    m_form->SetClientHeight(m_peer->ClientHeight());
    m_form->Canvas();  // makes the surface
    ASSERT_TRUE(PumpUntil([&] { return X().FindMapped("Saver Caption").has_value(); }));
  }
  void TearDown() override {
    // The window goes before the form it was created for, and both go before the base class takes
    // the backend away.
    m_peer.reset();
    m_form.reset();
    QtBackendTest::TearDown();
  }

  // Writes to the surface alone; nothing reaches the screen before Present. The right and bottom
  // edges are exclusive.
  void Fill(const win::IntRect& r, std::uint32_t rgb) {
    win::Bitmap* s = m_form->Surface();
    for (int y = r.top; y < r.bottom; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(s->Scanline(y));
      for (int x = r.left; x < r.right; ++x) row[x] = rgb;
    }
  }

  RecordedEvents m_events;
  std::unique_ptr<vcl::TForm> m_form;
  std::unique_ptr<backend::WindowPeer> m_peer;
};

TEST_F(SaverWindowTest, CoversTheScreenInDevicePixelsWithTheExactTitle) {
  EXPECT_EQ(m_peer->ClientWidth(), 640);
  EXPECT_EQ(m_peer->ClientHeight(), 480);
  auto w = X().FindMapped("Saver Caption");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->x, 0);
  EXPECT_EQ(w->y, 0);
  EXPECT_EQ(w->width, 640);
  EXPECT_EQ(w->height, 480);
}

TEST_F(SaverWindowTest, PresentsTheSurfacesPixelsAsTheyAreAndOnlyWherePresented) {
  Fill({0, 0, 640, 480}, 0x102030);
  m_peer->Present({0, 0, 640, 480});
  ASSERT_TRUE(PumpUntil([&] { return X().Pixel(0, 0) == 0x102030 && X().Pixel(639, 479) == 0x102030; }));
  // Two rectangles change in the surface; only the first is presented.
  Fill({10, 20, 30, 25}, 0xFF8000);
  Fill({100, 200, 110, 210}, 0x00FF00);
  m_peer->Present({10, 20, 30, 25});
  ASSERT_TRUE(PumpUntil([&] { return X().Pixel(10, 20) == 0xFF8000; }));
  // The wanted pixel has arrived; the extra wait gives anything presented by mistake time to show
  // as well.
  Pump(100);
  // Reads the presented rectangle with a margin of two pixels on every side. Its columns 10 to 29
  // become 2 to 21 in the copy, and its rows 20 to 24 become 2 to 6.
  auto area = X().ReadScreen(8, 18, 24, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 24; ++x) {
      bool inside = x >= 2 && x < 22 && y >= 2 && y < 7;
      EXPECT_EQ(area[std::size_t(y) * 24 + x], inside ? 0xFF8000u : 0x102030u) << x << "," << y;
    }
  EXPECT_EQ(X().Pixel(105, 205), 0x102030u) << "a rectangle that was not presented shows";
}

TEST_F(SaverWindowTest, KeyReleasesButNotRepeatsAndMovesOnlyWhenThePointerMoves) {
  Xdotool({"mousemove", "320", "240"});
  auto w = X().FindMapped("Saver Caption");
  ASSERT_TRUE(w.has_value());
  X().Focus(w->id);
  Pump(100);
  // The count so far is the baseline, since placing the pointer and showing the window may have
  // raised moves of their own.
  int moves = m_events.moves;
  // The same place again is no move.
  Xdotool({"mousemove", "320", "240"});
  Pump(100);
  EXPECT_EQ(m_events.moves, moves);
  Xdotool({"mousemove", "321", "240"});
  ASSERT_TRUE(PumpUntil([&] { return m_events.moves == moves + 1; }));
  EXPECT_EQ(m_events.last_x, 321);
  EXPECT_EQ(m_events.last_y, 240);
  Xdotool({"key", "F10"});
  ASSERT_TRUE(PumpUntil([&] { return !m_events.key_ups.empty(); }));
  // Comparing the whole list also proves that F10 gave one release and that no other key was
  // reported.
  EXPECT_EQ(m_events.key_ups, std::vector<std::uint16_t>{0x79});
  Xdotool({"click", "3"});
  ASSERT_TRUE(PumpUntil([&] { return m_events.ups == 1; }));
  EXPECT_EQ(m_events.downs, 1);
}

TEST_F(SaverWindowTest, AHeldKeysRepeatsRaiseNoRelease) {
  auto w = X().FindMapped("Saver Caption");
  ASSERT_TRUE(w.has_value());
  X().Focus(w->id);
  Xdotool({"keydown", "b"});
  // Held past the server's repeat delay: it repeats many times.
  Pump(1500);
  EXPECT_TRUE(m_events.key_ups.empty()) << m_events.key_ups.size() << " releases while held";
  Xdotool({"keyup", "b"});
  ASSERT_TRUE(PumpUntil([&] { return !m_events.key_ups.empty(); }));
  // Time for a second release to arrive, which the comparison of the whole list would then catch.
  // The key typed as a small b is reported as the capital letter.
  Pump(100);
  EXPECT_EQ(m_events.key_ups, std::vector<std::uint16_t>{std::uint16_t('B')});
}

TEST_F(SaverWindowTest, MovedBeyondTheScreenItIsOutOfSightAndStillTakesTheKeys) {
  // With x at 1640 the window's left edge lies 1000 pixels past the right edge of the 640 pixel
  // screen, so no part of it is visible.
  m_peer->Move(640 + 1000, 0);
  ASSERT_TRUE(PumpUntil([&] {
    auto w = X().FindMapped("Saver Caption");
    return w && w->x == 1640;
  }));
  // The focus elsewhere: the keys still come to the saver.
  X().Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
  // With this focus the server sends keys to whatever lies under the pointer, and the saver is not
  // there: the release has to reach it by another way than the focus.
  Xdotool({"key", "a"});
  ASSERT_TRUE(PumpUntil([&] { return !m_events.key_ups.empty(); }));
  EXPECT_EQ(m_events.key_ups.front(), std::uint16_t('A'));
  // Back on the screen, it covers it again.
  m_peer->Move(0, 0);
  ASSERT_TRUE(PumpUntil([&] {
    auto w = X().FindMapped("Saver Caption");
    return w && w->x == 0 && w->width == 640;
  }));
}

TEST_F(SaverWindowTest, TheCloseCommandGoesToTheModel) {
  auto w = X().FindMapped("Saver Caption");
  ASSERT_TRUE(w.has_value());
  X().SendClose(w->id);
  ASSERT_TRUE(PumpUntil([&] { return m_events.closes == 1; }));
  // A window that closed itself would need a moment to disappear, so the check that it is still
  // mapped comes after a short run of the loop.
  Pump(50);
  EXPECT_TRUE(X().FindMapped("Saver Caption").has_value()) << "the window closed itself";
}

// --- the two ways to the screen: shared memory, and Qt's painting ---

struct PresentPath {
  const char* name;
  bool shared_memory;  // false: forced off, Qt paints
};

// gtest finds this by argument lookup and prints the path's name in its messages in place of the
// struct's raw bytes.
void PrintTo(const PresentPath& p, std::ostream* os) { *os << p.name; }

const PresentPath kPaths[] = {{"SharedMemory", true}, {"QtPainting", false}};

// A pattern in which neighbouring pixels differ.
std::uint32_t PatternAt(int x, int y) { return std::uint32_t(x * 0x010307 + y * 0x0B0503) & 0xFFFFFFu; }

// For tests that make their own form: the colour is worked out for each pixel from its surface
// coordinates, so one function serves for patterns and for plain colours.
void Fill(vcl::TForm& form, const win::IntRect& r, const std::function<std::uint32_t(int, int)>& rgb) {
  win::Bitmap* s = form.Surface();
  for (int y = r.top; y < r.bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(s->Scanline(y));
    for (int x = r.left; x < r.right; ++x) row[x] = rgb(x, y);
  }
}

// Forces the path for the windows made while it lives.
class PathChoice {
 public:
  explicit PathChoice(bool shared_memory) {
    if (shared_memory) unsetenv("PELMORA_SHM");
    else setenv("PELMORA_SHM", "0", 1);
  }
  // Leaves the variable unset, which is the shared memory setting, whatever it held before.
  ~PathChoice() { unsetenv("PELMORA_SHM"); }
};

class PresentPathTest : public QtBackendTest, public ::testing::WithParamInterface<PresentPath> {
 protected:
  // A saver form that shows itself, its surface made by its own window.
  std::unique_ptr<vcl::TForm> ShowSaver() {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->BorderStyle = vcl::TBorderStyle::bsNone;
    form->WindowState = vcl::TWindowState::wsMaximized;
    form->FormStyle = vcl::TFormStyle::fsStayOnTop;
    form->SetCaption("Saver Caption");
    // Must come before Show, which makes the window. It ends with this function, and the window
    // made keeps its path.
    PathChoice path(GetParam().shared_memory);
    form->Show();
    EXPECT_TRUE(PumpUntil([&] { return X().FindMapped("Saver Caption").has_value(); }));
    return form;
  }
  static bool Direct(vcl::TForm& form) {
    // The cast is valid only for a window made by the Qt backend, so this must not be called on a
    // form shown under the headless one.
    return static_cast<backend::qt::SaverWindow*>(form.Peer())->PutsDirectly();
  }
  static std::vector<std::uint32_t> SurfacePixels(vcl::TForm& form) {
    win::Bitmap* s = form.Surface();
    std::vector<std::uint32_t> px;
    // Goes through Scanline row by row from the top, so the result matches ReadScreen's order
    // however the bitmap stores its rows.
    for (int y = 0; y < s->Height(); ++y) {
      auto* row = reinterpret_cast<const std::uint32_t*>(s->Scanline(y));
      px.insert(px.end(), row, row + s->Width());
    }
    return px;
  }
  // Compares whole 32-bit values, so the top byte of the surface's pixels must be zero, as
  // PatternAt's mask ensures. The loop runs between the reads, which lets the window handle
  // pending paints.
  bool ScreenIs(const std::vector<std::uint32_t>& px) {
    return PumpUntil([&] { return X().ReadScreen(0, 0, 640, 480) == px; });
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, PresentPathTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PresentPathTest, TheWindowShowsTheSurfaceExactly) {
  auto form = ShowSaver();
  EXPECT_EQ(Direct(*form), GetParam().shared_memory);
  Fill(*form, {0, 0, 640, 480}, PatternAt);
  form->Peer()->Present({0, 0, 640, 480});
  B().Flush();
  ASSERT_TRUE(ScreenIs(SurfacePixels(*form)));
  // A small change, presented alone, at the screen's edges.
  Fill(*form, {630, 470, 640, 480}, [](int, int) { return 0xFF8000u; });
  Fill(*form, {0, 0, 1, 1}, [](int, int) { return 0x00FF00u; });
  // Two separate presents at opposite corners: one ends exactly at the exclusive limits 640 and
  // 480, the other is a single pixel.
  form->Peer()->Present({630, 470, 640, 480});
  form->Peer()->Present({0, 0, 1, 1});
  B().Flush();
  EXPECT_TRUE(ScreenIs(SurfacePixels(*form)));
}

TEST_P(PresentPathTest, ATicksPresentsReachTheScreenAndEveryTickShowsItsOwnFrame) {
  auto form = ShowSaver();
  // Each tick repaints a band in its own colour and presents it in pieces.
  int ticks = 0;
  std::uint32_t colour = 0;
  int id = B().StartTimer(10, [&] {
    // A different colour for each tick, without a carry between the channels: tick 0 gives
    // 0x203040 and tick 29, the last, gives 0x3D4D5D.
    colour = 0x203040u + std::uint32_t(ticks) * 0x010101u;
    Fill(*form, {0, 100, 640, 300}, [&](int, int) { return colour; });
    // Ten pieces of 64 by 200 pixels cover the band, and the one Flush after them ends the frame.
    for (int x = 0; x < 640; x += 64) form->Peer()->Present({x, 100, x + 64, 300});
    B().Flush();
    if (++ticks == 30) B().QuitLoop();
  });
  B().RunLoop();
  B().StopTimer(id);
  EXPECT_TRUE(ScreenIs(SurfacePixels(*form)));
  // Checks the band against the last tick's colour itself, so a screen and a surface that both
  // stopped at an earlier frame would not pass.
  EXPECT_TRUE(X().ReadScreen(0, 100, 640, 200) == std::vector<std::uint32_t>(640 * 200, colour));
}

TEST_P(PresentPathTest, AnAreaUncoveredByAnotherWindowIsShownAgainFromTheSurface) {
  auto form = ShowSaver();
  Fill(*form, {0, 0, 640, 480}, PatternAt);
  form->Peer()->Present({0, 0, 640, 480});
  B().Flush();
  std::vector<std::uint32_t> shown = SurfacePixels(*form);
  ASSERT_TRUE(ScreenIs(shown));
  xcb_window_t other = X().MapColoredWindow(200, 150, 120, 90, 0xC00000);
  ASSERT_TRUE(PumpUntil([&] { return X().Pixel(250, 200) == 0xC00000; }));
  // Nothing is presented after this, so the pattern can come back only through the window's own
  // answer to being uncovered.
  X().DestroyWindow(other);
  EXPECT_TRUE(ScreenIs(shown)) << "the uncovered area was not put again";
}

TEST_F(QtBackendTest, BothPathsShowTheSamePixels) {
  std::vector<std::uint32_t> screens[2];
  for (int i = 0; i < 2; ++i) {
    // Declared before the form, so it is in force when Show makes the window and is undone only
    // after the form is gone.
    PathChoice path(kPaths[i].shared_memory);
    vcl::TForm form(nullptr);
    form.BorderStyle = vcl::TBorderStyle::bsNone;
    form.WindowState = vcl::TWindowState::wsMaximized;
    form.SetCaption("Saver Caption");
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return X().FindMapped("Saver Caption").has_value(); }));
    Fill(form, {0, 0, form.Surface()->Width(), form.Surface()->Height()}, PatternAt);
    form.Peer()->Present({0, 0, 640, 480});
    B().Flush();
    ASSERT_TRUE(PumpUntil([&] { return X().Pixel(639, 479) == PatternAt(639, 479); })) << kPaths[i].name;
    // The wait above looks at the last pixel only; this gives the rest of the frame time to arrive
    // before the screen is copied.
    Pump(50);
    screens[i] = X().ReadScreen(0, 0, 640, 480);
  }
  EXPECT_TRUE(screens[0] == screens[1]);
  // Two blank screens would also be equal, so one pixel is compared with the pattern itself.
  EXPECT_EQ(screens[0][std::size_t(479) * 640 + 320], PatternAt(320, 479));
}

TEST_F(QtBackendTest, ASegmentThatCannotBeMadeLeavesTheWindowToQtsPainting) {
  vcl::TForm form(nullptr);
  form.BorderStyle = vcl::TBorderStyle::bsNone;
  form.WindowState = vcl::TWindowState::wsMaximized;
  form.SetCaption("Saver Caption");
  {
    // No file of the surface's size can be made while the limit holds.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 64 KiB is far below the 640 * 480 * 4 = 1,228,800 bytes of the surface. Only the soft limit
    // is lowered, so the process may raise it again.
    small.rlim_cur = 64 * 1024;
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // call fail with an error that the backend can act on.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    form.Show();
    // Restored as soon as the window is made, so that the limit and the ignored signal touch
    // nothing later in the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_FALSE(static_cast<backend::qt::SaverWindow*>(form.Peer())->PutsDirectly());
  ASSERT_TRUE(PumpUntil([&] { return X().FindMapped("Saver Caption").has_value(); }));
  Fill(form, {0, 0, form.Surface()->Width(), form.Surface()->Height()}, PatternAt);
  form.Peer()->Present({0, 0, 640, 480});
  B().Flush();
  EXPECT_TRUE(PumpUntil([&] { return X().Pixel(639, 479) == PatternAt(639, 479) && X().Pixel(3, 2) == PatternAt(3, 2); }));
}

// The picture saver on this display and on the headless backend, the same
// number of ticks each: the screen shows the headless frame exactly.
class PictureFrameTest : public PresentPathTest {
 protected:
  void SetUp() override {
    PresentPathTest::SetUp();
    if (IsSkipped()) return;
    m_dir = std::make_unique<TempDir>();
    const std::string windir = m_dir->Path() + "/windows", bitmaps = m_dir->Path() + "/c/bitmaps";
    std::filesystem::create_directories(windir);
    std::filesystem::create_directories(bitmaps);
    // Both runs of RunPicture, headless and on Qt, start from this same directory, ini file and
    // bitmap, so their frames can be compared.
    setenv("PELMORA_WINDIR", windir.c_str(), 1);
    setenv("PELMORA_DRIVES", ("c=" + m_dir->Path() + "/c").c_str(), 1);
    WriteFile(windir + "/PELMORA.Ini", "[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move=1\n");
    win::Bitmap pic(160, 120, win::PixelFormat::Xrgb32);
    // The added red bit keeps every pixel of the picture from being black. PatternAt(0, 0) is 0
    // and could not be told from the background otherwise.
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) reinterpret_cast<std::uint32_t*>(pic.Scanline(y))[x] = PatternAt(x, y) | 0x800000;
    auto bytes = win::WriteBmp(pic);
    WriteFile(bitmaps + "/pattern.bmp", std::string(bytes.begin(), bytes.end()));
  }
  void TearDown() override {
    unsetenv("PELMORA_WINDIR");
    unsetenv("PELMORA_DRIVES");
    m_dir.reset();
    PresentPathTest::TearDown();
  }
  // Shows the saver and runs its animation step ticks times, the timers
  // held, then hands back its window's surface.
  template <class Shown>
  void RunPicture(int ticks, Shown&& shown) {
    vcl::TApplication app("TORVEKA");
    app.CreateForm(torveka::SaveForm);
    torveka::TSaveForm& f = *torveka::SaveForm;
    f.Show();
    // From here on only the loop below moves the picture, so the number of steps is exact however
    // long the run takes.
    f.AnimationTimer->SetEnabled(false);
    // Each step in a handler of its own, presented as a tick is.
    for (int i = 0; i < ticks; ++i) app.Guard([&] { f.FormAnimate(); });
    // Called while app and the form are still alive; the surface must be read or compared inside
    // the callback.
    shown(f);
    // The global is cleared before app goes, so that it does not point at this run's form when the
    // next run calls CreateForm.
    torveka::SaveForm = nullptr;
  }
  std::unique_ptr<TempDir> m_dir;
};

INSTANTIATE_TEST_SUITE_P(Paths, PictureFrameTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PictureFrameTest, AfterAChosenTickTheScreenIsTheHeadlessFrame) {
  // The first step draws at (0, 0), so after 137 steps the corner is at (136, 136). The 160 by 120
  // picture then ends at column 295 and row 255, well inside the screen.
  constexpr int kTicks = 137;
  std::vector<std::uint32_t> headless;
  {
    // The Qt backend is held here, not destroyed, during the headless run. It goes back in before
    // the second run and before TearDown, which expects to find it installed.
    std::unique_ptr<backend::Backend> qt = backend::Uninstall();
    backend::Install(std::make_unique<backend::HeadlessBackend>(640, 480));
    RunPicture(kTicks, [&](vcl::TForm& f) { headless = SurfacePixels(f); });
    backend::Uninstall();
    backend::Install(std::move(qt));
  }
  // The picture has moved down and right by one pixel a tick.
  ASSERT_EQ(headless[std::size_t(kTicks - 1) * 640 + kTicks - 1], PatternAt(0, 0) | 0x800000);
  PathChoice path(GetParam().shared_memory);
  RunPicture(kTicks, [&](vcl::TForm& f) {
    EXPECT_EQ(Direct(f), GetParam().shared_memory);
    EXPECT_TRUE(ScreenIs(headless)) << "the screen is not the headless frame after tick " << kTicks;
  });
}

// --- the desktop ---

TEST_F(QtBackendTest, TheDesktopIsTheRootWithItsWindowsAndIsRepaintedWhenReleased) {
  xcb_window_t other = X().MapColoredWindow(100, 100, 50, 50, 0xC00000);
  ASSERT_TRUE(WaitFor([&] { return X().Pixel(120, 120) == 0xC00000; }));
  // Counts the top-level windows that overlap the screen by at least one pixel; those parked
  // wholly outside it are left out.
  const auto windows_over_screen = [&] {
    int n = 0;
    for (const XWindow& w : X().MappedTopLevels())
      n += w.x < X().ScreenWidth() && w.y < X().ScreenHeight() && w.x + w.width > 0 && w.y + w.height > 0;
    return n;
  };
  const int windows = windows_over_screen();
  // Through shared memory and, where that is turned off, in the requests.
  for (const char* shm : {"1", "0"}) {
    SCOPED_TRACE(std::string("PELMORA_SHM=") + shm);
    setenv("PELMORA_SHM", shm, 1);
    // The variable is set only while the surface is made, and Shared below confirms which way was
    // taken.
    auto desktop = backend::qt::MakeDesktopSurface(static_cast<backend::qt::QtBackend&>(B()));
    unsetenv("PELMORA_SHM");
    auto* x11 = dynamic_cast<backend::qt::X11Desktop*>(desktop.get());
    ASSERT_TRUE(x11);
    EXPECT_EQ(x11->Shared(), shm[0] == '1');
    EXPECT_FALSE(x11->OnOverlay());
    EXPECT_EQ(desktop->Width(), 640);
    EXPECT_EQ(desktop->Height(), 480);
    // Over the root and over another program's window alike.
    const win::IntRect r{90, 95, 130, 125};
    std::vector<std::uint32_t> px(std::size_t(r.Width()) * r.Height());
    // The second pass adds 1 to every pixel, so what the first pass wrote cannot be taken for its
    // result. The largest value, 63 * 0x010203 + 1 = 0x3F7EBE, stays within 24 bits.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0x010203u * std::uint32_t(i % 64) + (shm[0] == '0');
    desktop->Write(r, px.data(), r.Width());
    desktop->EndFrame();
    // The write goes out on the desktop's own connection; this connection
    // sees it once the server has taken it.
    std::vector<std::uint32_t> shown;
    WaitFor([&] {
      shown = X().ReadScreen(r.left, r.top, r.Width(), r.Height());
      return shown == px;
    });
    EXPECT_EQ(shown, px);
    std::vector<std::uint32_t> back(px.size());
    desktop->Read(r, back.data(), r.Width());
    EXPECT_EQ(back, px);
    EXPECT_EQ(windows_over_screen(), windows) << "drawing made a window over the screen";
    // Released: the root and the window paint themselves again.
    desktop->Repaint();
    // One point on the bare root and one inside the other window, both within the rectangle
    // written, so each has to recover its own colour.
    EXPECT_TRUE(WaitFor([&] { return X().Pixel(95, 96) == kBlue && X().Pixel(120, 120) == 0xC00000; }));
  }
  X().DestroyWindow(other);
}

TEST_F(QtBackendTest, UnderACompositingManagerTheDesktopIsReadLiveAndDrawnOnAnOverlayOfTheLastFrame) {
  if (!OnPath("xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
  auto manager = std::make_unique<Process>("xcompmgr", std::vector<std::string>{}, EnvChanges{{"DISPLAY", Display()}});
  // Redirection shows that the manager has taken over, and the surface is made only after that.
  ASSERT_TRUE(WaitFor([&] { return X().WindowsRedirected(); })) << "xcompmgr does not composite";
  auto desktop = backend::qt::MakeDesktopSurface(static_cast<backend::qt::QtBackend&>(B()));
  auto* x11 = dynamic_cast<backend::qt::X11Desktop*>(desktop.get());
  ASSERT_TRUE(x11);
  // Reads come from the screen as it is now, not as it was.
  xcb_window_t other = X().MapColoredWindow(100, 100, 50, 50, 0xC00000);
  std::uint32_t px = 0;
  EXPECT_TRUE(WaitFor([&] {
    desktop->Read({110, 110, 111, 111}, &px, 1);
    return px == 0xC00000;
  }));
  const std::uint32_t green = 0x00C000;
  // One whole frame at a single pixel on the diagonal: read what is there, write green, and end
  // the frame so that it is shown.
  const auto frame = [&](int at) {
    desktop->Read({at, at, at + 1, at + 1}, &px, 1);
    desktop->Write({at, at, at + 1, at + 1}, &green, 1);
    desktop->EndFrame();
  };
  // xcompmgr paints a root of its own colour.
  const std::uint32_t desktop_colour = X().Pixel(5, 5);
  frame(5);
  EXPECT_TRUE(x11->OnOverlay());
  EXPECT_TRUE(WaitFor([&] { return X().Pixel(5, 5) == green; }));
  // The next frame writes elsewhere: the first pixel shows the screen again.
  frame(7);
  EXPECT_TRUE(WaitFor([&] { return X().Pixel(5, 5) == desktop_colour && X().Pixel(7, 7) == green; }));
  // The compositing manager goes: the next frame draws on the root, and the
  // overlay shows nothing.
  manager->Signal(SIGTERM);
  ASSERT_TRUE(manager->Wait(10s));
  ASSERT_TRUE(WaitFor([&] { return !X().WindowsRedirected(); }));
  frame(9);
  EXPECT_FALSE(x11->OnOverlay());
  // The green at (9, 9) is on the root now, while (7, 7), drawn on the overlay by the frame
  // before, shows the root's own blue again.
  EXPECT_TRUE(WaitFor([&] { return X().Pixel(9, 9) == green && X().Pixel(7, 7) == kBlue; }));
  desktop->Repaint();
  // What was drawn on the root stays there until Repaint has the root paint itself.
  EXPECT_TRUE(WaitFor([&] { return X().Pixel(9, 9) == kBlue; }));
  X().DestroyWindow(other);
}

}  // namespace
}  // namespace e2e
