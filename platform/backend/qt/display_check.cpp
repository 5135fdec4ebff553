/*
 * Tests whether a display can be reached by opening a real connection and closing it again at
 * once. QT_QPA_PLATFORM, when set, picks the one probe to run or none; otherwise Wayland is tried
 * before X11. Each failing probe leaves its reason for the caller.
 */
#include "platform/backend/qt/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>

namespace backend::qt {

namespace {
// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool X11Reachable(std::string& reason) {
  std::string display = Env("DISPLAY");
  if (display.empty()) {
    reason = "DISPLAY is not set";
    return false;
  }
  // xcb_connect reports failure through an error state on the object it returns, and even a failed
  // connection has to be disconnected to free it.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = c && !xcb_connection_has_error(c);
  if (c) xcb_disconnect(c);
  if (!ok) reason = "cannot connect to X display " + display;
  return ok;
}

bool HavePlatformPlugin(const char* prefix) {
  QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  return !dir.entryList({QString::fromLatin1(prefix) + QStringLiteral("*")}, QDir::Files).isEmpty();
}

bool WaylandReachable(std::string& reason) {
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) {
    reason = "WAYLAND_DISPLAY is not set";
    return false;
  }
  if (!HavePlatformPlugin("libqwayland")) {
    reason = "no Wayland support installed for Qt";
    return false;
  }
  // An absolute name is the socket path itself; otherwise wayland-0 with /run/user/1000 gives
  // /run/user/1000/wayland-0.
  std::string path = name[0] == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, since the copy below includes the
  // terminating zero.
  if (path.size() >= sizeof addr.sun_path) {
    reason = "Wayland socket path too long";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) close(fd);
  if (!ok) reason = "cannot connect to Wayland display " + name;
  return ok;
}
}  // namespace

bool DisplayReachable(std::string& reason) {
  std::string platform = Env("QT_QPA_PLATFORM");
  if (platform.rfind("xcb", 0) == 0) return X11Reachable(reason);
  if (platform.rfind("wayland", 0) == 0) return WaylandReachable(reason);
  // Platforms without a display (offscreen, vnc...) start anywhere.
  if (!platform.empty()) return true;
  std::string x_reason, w_reason;
  if (!Env("WAYLAND_DISPLAY").empty() && WaylandReachable(w_reason)) return true;
  if (X11Reachable(x_reason)) return true;
  // With DISPLAY set, the X11 reason is reported even if Wayland failed as well.
  if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty()) reason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  else if (Env("DISPLAY").empty()) reason = w_reason;
  else reason = x_reason;
  return false;
}

}  // namespace backend::qt
