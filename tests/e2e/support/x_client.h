#pragma once
// What the tests ask of the X server: windows with their names and places,
// the screen's pixels, the pointer's image, and the close command.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct XWindow {
  xcb_window_t id = 0;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Connected() const { return m_conn != nullptr; }
  int ScreenWidth() const;
  int ScreenHeight() const;

  // The windows on the root (no window manager: these are the programs'
  // own), topmost last.
  std::vector<XWindow> TopLevels();
  std::optional<XWindow> FindMapped(const std::string& name);
  // Mapped windows made by no one but a program (all of them, here).
  std::vector<XWindow> MappedTopLevels();

  // 0x00RRGGBB pixels of a rectangle of the screen.
  std::vector<std::uint32_t> ReadScreen(int x, int y, int w, int h);
  std::uint32_t Pixel(int x, int y);
  // The root's own background, painted at once.
  void SetRootColor(std::uint32_t rgb);

  // True when the pointer's image shows no pixel at all.
  bool PointerInvisible();

  // The window manager's close command (WM_DELETE_WINDOW).
  void SendClose(xcb_window_t w);
  void Focus(xcb_window_t w);
  xcb_window_t FocusedWindow();
  // A mapped top-level window filled with one colour (another program's).
  xcb_window_t MapColoredWindow(int x, int y, int w, int h, std::uint32_t rgb);
  void DestroyWindow(xcb_window_t w);
  // Owns the compositing manager's selection for as long as this client
  // lives, as a compositing manager would.
  void ClaimCompositingManager();
  // Waits until the server has handled everything sent so far.
  void Sync();

  // The root's depth, and pixels of a rectangle as the server stores them
  // (any depth; 8, 16 or 32 bits a pixel).
  int Depth() const;
  std::vector<std::uint32_t> ReadStored(int x, int y, int w, int h);
  // A mapped top-level window showing a fixed pattern of stored pixels
  // that the server cannot repaint by itself (no background): only its
  // drawing restores it. Pattern() is the pattern's pixel at (x, y).
  xcb_window_t MapPatternWindow(int x, int y, int w, int h);
  std::uint32_t Pattern(int x, int y) const;
  // The atoms of a window's _NET_WM_STATE, and an atom by name.
  std::vector<xcb_atom_t> WindowStates(xcb_window_t w);
  xcb_atom_t AtomNamed(const char* name) { return Atom(name); }
  // True while a compositing manager redirects the windows on the root.
  bool WindowsRedirected();
  // The windows a window manager lists for task lists and pagers.
  std::vector<xcb_window_t> ManagedClients();
  // Whether some client owns a selection (WM_S0: a window manager runs).
  bool SelectionOwned(const char* name);

 private:
  xcb_atom_t Atom(const char* name);
  std::string NameOf(xcb_window_t w);

  xcb_connection_t* m_conn = nullptr;
  xcb_screen_t* m_screen = nullptr;
};

// Polls cond every 20 ms until it holds or limit passes.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace e2e
