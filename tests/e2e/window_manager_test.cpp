// The built programs under a real window manager (openbox): the dialogs'
// frames centred and offered as fixed dialogs, a minimised dialog coming
// back, and a saver that keeps the keyboard and the pointer.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// What these tests ask of the server beyond the shared client: properties,
// the frame around a window, grabs and structure events.
class WmClient {
 public:
  explicit WmClient(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(m_conn)) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
  }
  ~WmClient() { xcb_disconnect(m_conn); }
  WmClient(const WmClient&) = delete;
  WmClient& operator=(const WmClient&) = delete;

  xcb_window_t Root() const { return m_root; }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  std::vector<std::uint32_t> Property(xcb_window_t w, const char* name) {
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, w, Atom(name), XCB_ATOM_ANY, 0, 256), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }

  bool HasAtom(xcb_window_t w, const char* list, const char* atom) {
    xcb_atom_t a = Atom(atom);
    for (std::uint32_t v : Property(w, list))
      if (v == a) return true;
    return false;
  }

  // The window on the root that holds w (w itself when unframed).
  xcb_window_t TopOf(xcb_window_t w) {
    for (;;) {
      xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, w), nullptr);
      if (!r) return w;
      xcb_window_t parent = r->parent;
      std::free(r);
      if (parent == m_root || parent == XCB_NONE) return w;
      w = parent;
    }
  }

  // x, y, width, height of a window on the root, borders counted.
  std::optional<std::vector<int>> Geometry(xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, w), nullptr);
    if (!g) return std::nullopt;
    std::vector<int> out{g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
    std::free(g);
    return out;
  }

  // True when another client holds the keyboard and the pointer: a grab
  // of this client's own is refused.
  bool OthersHoldKeyboardAndPointer() {
    const bool held = GrabBoth(XCB_GRAB_STATUS_ALREADY_GRABBED);
    Ungrab();
    return held;
  }
  bool Grab() { return !OthersHoldKeyboardAndPointer() && GrabBoth(XCB_GRAB_STATUS_SUCCESS); }
  void Ungrab() {
    xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
    Sync();
  }

  // An ordinary, managed window of another program.
  xcb_window_t MapWindow() {
    xcb_window_t w = xcb_generate_id(m_conn);
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 10, 10, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_conn, w);
    Sync();
    return w;
  }

  void WatchStructure(xcb_window_t w) {
    std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_conn, w, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }
  // Waits for an event of this type (XCB_UNMAP_NOTIFY...) on watched
  // windows; events of other types before it are dropped.
  bool WaitForEvent(std::uint8_t type, std::chrono::milliseconds limit) {
    return WaitFor(
        [&] {
          while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            bool match = (e->response_type & 0x7F) == type;
            std::free(e);
            if (match) return true;
          }
          return false;
        },
        limit);
  }

  void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

 private:
  // Grabs the keyboard and the pointer; true when both answer `status`.
  bool GrabBoth(std::uint8_t status) {
    xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(
        m_conn, xcb_grab_keyboard(m_conn, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(
        m_conn,
        xcb_grab_pointer(m_conn, 0, m_root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    const bool ok = k && k->status == status && p && p->status == status;
    std::free(k);
    std::free(p);
    return ok;
  }

  xcb_connection_t* m_conn;
  xcb_window_t m_root = 0;
};

class UnderOpenbox : public RealDisplay {
 protected:
  void SetUp() override {
    RealDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    m_wm_client = std::make_unique<WmClient>(Server().Display());
    m_wm = std::make_unique<Process>("openbox", std::vector<std::string>{}, Env());
    ASSERT_TRUE(WaitFor([&] { return !m_wm_client->Property(m_wm_client->Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }))
        << "openbox did not start: " << m_wm->Stderr();
  }
  void TearDown() override {
    m_wm.reset();
    m_wm_client.reset();
    RealDisplay::TearDown();
  }

  // The client window of a program's window with this exact title.
  std::optional<xcb_window_t> FindClient(const std::string& title) {
    ToolResult r = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, Env());
    if (!r.ended || r.exit_code != 0) return std::nullopt;
    return xcb_window_t(std::strtoul(r.out.c_str(), nullptr, 10));
  }

  WmClient& Wm() { return *m_wm_client; }

  std::unique_ptr<WmClient> m_wm_client;
  std::unique_ptr<Process> m_wm;
};

class DialogUnderOpenbox : public UnderOpenbox, public ::testing::WithParamInterface<ProgramInfo> {};

TEST_P(DialogUnderOpenbox, ItsWholeFrameIsCentredAndItIsOfferedAsAFixedDialog) {
  auto p = Start(GetParam().exe, {"/wenlor"});
  auto client = FindClient("Configuration");
  ASSERT_TRUE(client.has_value()) << p->Stderr();
  const int sw = X().ScreenWidth(), sh = X().ScreenHeight();
  std::vector<int> frame(4, 0);
  bool centred = WaitFor([&] {
    xcb_window_t top = Wm().TopOf(*client);
    auto g = Wm().Geometry(top);
    if (!g || top == *client) return false;
    frame = *g;
    return std::abs(frame[0] - (sw - frame[2]) / 2) <= 1 && std::abs(frame[1] - (sh - frame[3]) / 2) <= 1;
  });
  EXPECT_TRUE(centred) << "frame " << frame[2] << "x" << frame[3] << " at " << frame[0] << "," << frame[1];
  // Motif hints: move and close only; a border and a title with its menu.
  std::vector<std::uint32_t> mwm = Wm().Property(*client, "_MOTIF_WM_HINTS");
  ASSERT_EQ(mwm.size(), 5u);
  EXPECT_EQ(mwm[0] & 3u, 3u);
  EXPECT_EQ(mwm[1], 4u | 32u) << "functions";
  EXPECT_EQ(mwm[2], 2u | 8u | 16u) << "decorations";
  // What the window manager then allows. Openbox keeps offering minimise
  // whatever the hints say; the next test shows that it does not stick.
  ASSERT_TRUE(WaitFor([&] { return Wm().HasAtom(*client, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"); }));
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
    EXPECT_FALSE(Wm().HasAtom(*client, "_NET_WM_ALLOWED_ACTIONS", action)) << action;
  EXPECT_TRUE(p->Running());
}

INSTANTIATE_TEST_SUITE_P(Programs, DialogUnderOpenbox, ::testing::ValuesIn(AllPrograms()),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(UnderOpenbox, AMinimisedDialogComesBackAtOnce) {
  auto p = Start(Quintare().exe, {"/wenlor"});
  auto client = FindClient("Configuration");
  ASSERT_TRUE(client.has_value()) << p->Stderr();
  Wm().WatchStructure(*client);
  // As a task bar or the window menu asks for it.
  Tool({"xdotool", "windowminimize", std::to_string(*client)});
  ASSERT_TRUE(Wm().WaitForEvent(XCB_UNMAP_NOTIFY, 10s)) << "the window manager did not minimise the dialog";
  EXPECT_TRUE(Wm().WaitForEvent(XCB_MAP_NOTIFY, 10s)) << "the dialog stayed minimised";
  EXPECT_TRUE(WaitFor([&] {
    std::vector<std::uint32_t> state = Wm().Property(*client, "WM_STATE");
    return !state.empty() && state[0] == 1;  // NormalState
  }));
  EXPECT_TRUE(p->Running());
}

TEST_F(UnderOpenbox, TheSaverHoldsTheKeysOnceFreeAndAnAltTabStillClosesItOnARelease) {
  WriteIni("[Screen Saver]\nVessaro-Speed=501\n");
  Wm().MapWindow();
  // Another client holds the keyboard and the pointer while the saver
  // comes up; the saver takes them once they are free.
  ASSERT_TRUE(WaitFor([&] { return Wm().Grab(); }, 10s));
  auto p = Start(Quintare().exe);
  ASSERT_TRUE(WaitForFullScreen().has_value()) << p->Stderr();
  Settle();
  Wm().Ungrab();
  ASSERT_TRUE(WaitFor([&] { return Wm().OthersHoldKeyboardAndPointer(); }, 10s))
      << "the saver does not hold the keyboard and the pointer";
  // The window manager's switch key reaches the saver.
  Xdotool({"keydown", "Alt_L", "keydown", "Tab"});
  Settle();
  EXPECT_TRUE(p->Running()) << "a key press closed the saver";
  Xdotool({"keyup", "Tab", "keyup", "Alt_L"});
  ASSERT_TRUE(p->Wait(10s)) << "after Alt+Tab the saver no longer closes on a key release";
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(m_wm->Running());
}

}  // namespace
}  // namespace e2e
