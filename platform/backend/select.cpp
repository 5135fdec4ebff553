// Chooses the backend at start: the headless one for tests and leak runs,
// else the real display. The one place that knows both.
#include "platform/backend/select.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/backend/qt/display_check.h"
#include "platform/backend/qt/qt_backend.h"

namespace backend {

namespace {
// "WxH" with sides of 1 to 32767; false for anything else.
bool ParseScreen(const char* text, int& w, int& h) {
  if (!text) return false;
  char* end = nullptr;
  long a = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* second = end + 1;
  long b = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (a < 1 || b < 1 || a > 32767 || b > 32767) return false;
  w = int(a);
  h = int(b);
  return true;
}

int TicksFromEnvironment() {
  const char* v = std::getenv("PELMORA_HEADLESS_TICKS");
  if (!v || !*v) return 0;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < 0) return 0;
  return int(n > 1000000 ? 1000000 : n);
}

const char* ProgramName(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return "pelmora";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

void DestroyAtExit() {
  // Before Qt's own globals go: the application object must not outlive
  // them.
  if (Installed()) Uninstall().reset();
}
}  // namespace

bool InstallFromEnvironment(int& argc, char** argv) {
  const char* which = std::getenv("PELMORA_BACKEND");
  if (which && std::strcmp(which, "headless") == 0) {
    int w = 640, h = 480;
    if (const char* screen = std::getenv("PELMORA_SCREEN"); screen && !ParseScreen(screen, w, h)) {
      std::fprintf(stderr, "%s: PELMORA_SCREEN must be WIDTHxHEIGHT, not \"%s\"\n", ProgramName(argc, argv),
                   screen);
      return false;
    }
    auto headless = std::make_unique<HeadlessBackend>(w, h);
    // The loop advances the asked number of ticks, then closes the main
    // form, so that a headless run always ends.
    const int ticks = TicksFromEnvironment();
    headless->loop_script = [ticks](HeadlessBackend& b) {
      for (int i = 0; i < ticks && b.ActiveTimers() > 0; ++i) b.Tick(1);
      if (WindowEvents* e = b.LastEvents()) e->NativeClose();
    };
    Install(std::move(headless));
    return true;
  }
  if (which && *which && std::strcmp(which, "qt") != 0) {
    std::fprintf(stderr, "%s: unknown PELMORA_BACKEND \"%s\"\n", ProgramName(argc, argv), which);
    return false;
  }
  std::string reason;
  if (!qt::DisplayReachable(reason)) {
    std::fprintf(stderr, "%s: cannot start: %s\n", ProgramName(argc, argv), reason.c_str());
    return false;
  }
  Install(std::make_unique<qt::QtBackend>(argc, argv));
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(DestroyAtExit);
  }
  return true;
}

}  // namespace backend
