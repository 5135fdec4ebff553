/*
 * Gives the benchmarks a common yardstick, a CPU clock and surroundings to run in. QtTicks reads
 * CpuSeconds for this process and for the X server around the timed loop, then hands the cost per
 * tick to Beside, which sets it against the cached FrameMemcpySeconds. Display is made once, at
 * first use, and its backend moves into the current slot while a Lend lives, so callers ask Ok()
 * before they make one. Settings, Display and Path act through environment variables of the whole
 * process, so each must exist before the code that reads them.
 */
#include "common.h"

#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <xcb/xcb.h>

#include "platform/backend/backend.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/win/bmp.h"
#include "platform/win/gdi.h"
#include "tests/e2e/support/xvfb.h"

namespace bench {

namespace fs = std::filesystem;

double FrameMemcpySeconds() {
  static const double seconds = [] {
    // Filling both buffers and copying once untimed keeps the page faults of first use out of the
    // samples.
    std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    std::memcpy(b.data(), a.data(), kFrameBytes);
    // The median of many single copies: a busy machine spoils some.
    std::vector<double> t;
    for (int i = 0; i < 41; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(b.data(), a.data(), kFrameBytes);
      // Nobody reads b, so without these two calls the compiler could drop the copy.
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // Only index 20 has to land in its sorted place: of 41 samples, 20 lie on either side.
    std::nth_element(t.begin(), t.begin() + 20, t.end());
    return t[20];
  }();
  return seconds;
}

void Beside(benchmark::State& state, double seconds, std::size_t bytes) {
  const double reference = FrameMemcpySeconds();
  state.counters["memcpy_us"] = reference * 1e6;
  // A 200 x 110 sprite has 88000 of the frame's 8294400 bytes. With a 1000 us frame its reference
  // is about 10.6 us, so a figure of 21.2 us gives 2.
  state.counters["x_memcpy"] = seconds / (reference * double(bytes) / double(kFrameBytes));
}

double CpuSeconds(pid_t pid) {
  // Run times in nanoseconds, per thread, where the kernel keeps them.
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  // With ec, a process that is gone, or pid -1, gives an empty loop instead of an exception; the
  // stat path below then finds no text and returns 0.
  std::error_code ec;
  double ns = 0;
  bool any = false;
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(t.path() / "schedstat");
    double run = 0;
    if (in >> run) {
      ns += run;
      any = true;
    }
  }
  if (any) return ns / 1e9;
  // Else the clock ticks of the process's user and system time.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold spaces or ')', so only the last
  // one ends it. The text two characters on starts at field 3, which is why i counts from 3.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) user = std::atof(f.c_str());
    if (i == 15) system = std::atof(f.c_str());
  }
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

Settings::Settings(const std::string& ini) {
  std::string tmpl = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so tmpl is a real path only after this call.
  if (!mkdtemp(tmpl.data())) std::abort();
  m_root = tmpl;
  fs::create_directories(m_root / "windows");
  fs::create_directories(Bitmaps());
  std::ofstream(m_root / "windows" / "PELMORA.Ini") << ini;
  setenv("PELMORA_WINDIR", (m_root / "windows").c_str(), 1);
  setenv("PELMORA_DRIVES", ("c=" + (m_root / "c").string()).c_str(), 1);
}

Settings::~Settings() {
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void Settings::WritePicture(const std::string& name, int w, int h) const {
  win::Bitmap bm(w, h, win::PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bm.Scanline(y));
    // At x = 1, y = 1 this is 0x010101 ^ 0x001003 = 0x011102. The mask keeps the unused top byte
    // zero once x passes 255.
    for (int x = 0; x < w; ++x) row[x] = std::uint32_t(x * 0x10101 ^ y * 0x1003) & 0xFFFFFF;
  }
  auto bytes = win::WriteBmp(bm);
  std::ofstream(Bitmaps() / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
}

struct Display::Server {
  e2e::Xvfb xvfb{"1920x1080x24"};
};

Display& Display::Get() {
  // Never destroyed by the static destructors: ended at exit, before Qt's
  // own globals go.
  static Display* d = new Display;
  return *d;
}

Display::Display() {
  if (!e2e::Xvfb::Available()) {
    m_why = "Xvfb is not available";
    return;
  }
  m_server = std::make_unique<Server>();
  if (!m_server->xvfb.Running()) {
    m_why = "Xvfb did not start";
    return;
  }
  // Qt chooses its platform and display when the application object is made, so these must be set
  // before the backend.
  setenv("DISPLAY", m_server->xvfb.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (!getenv("XDG_RUNTIME_DIR")) {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) {
      m_runtime = tmpl;
      setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
  }
  // Static because Qt needs argc and argv for as long as its application object lives.
  static int argc = 1;
  static char name[] = "pelmora_bench";
  static char* argv[] = {name, nullptr};
  m_backend = std::make_unique<backend::qt::QtBackend>(argc, argv);
  std::atexit([] { Get().End(); });
}

// The backend goes first, while its server still runs; the other order would cut Qt's connection
// under it.
void Display::End() {
  m_backend.reset();
  if (!m_runtime.empty()) {
    std::error_code ec;
    fs::remove_all(m_runtime, ec);
  }
  m_server.reset();
}

pid_t Display::ServerPid() const { return m_server ? m_server->xvfb.Pid() : -1; }

void Display::RoundTrip() const {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* c = x11->connection();
  // The server handles one connection's requests in order, so this reply comes after all earlier
  // ones are done. The caller owns the reply, and free accepts null.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

Lend::Lend() : m_previous(backend::Uninstall()) { backend::Install(std::move(Display::Get().Backend())); }

// The display's backend must be taken back before the previous one goes in, as both use the one
// current slot.
Lend::~Lend() {
  Display::Get().Backend() = backend::Uninstall();
  if (m_previous) backend::Install(std::move(m_previous));
}

Path::Path(bool shared_memory) {
  if (shared_memory) unsetenv("PELMORA_SHM");
  else setenv("PELMORA_SHM", "0", 1);
}

Path::~Path() { unsetenv("PELMORA_SHM"); }

void QtTicks(benchmark::State& state, backend::qt::QtPeer& peer, const std::function<void()>& tick) {
  Display& d = Display::Get();
  auto one = [&] {
    peer.BeginTick();
    tick();
    QCoreApplication::processEvents();
    peer.BeginTick();
    d.RoundTrip();
  };
  // The first ticks size what the program keeps.
  for (int i = 0; i < 20; ++i) one();
  const double client0 = CpuSeconds(getpid()), server0 = CpuSeconds(d.ServerPid());
  for (auto _ : state) one();
  const double n = double(state.iterations());
  const double client = (CpuSeconds(getpid()) - client0) / n, server = (CpuSeconds(d.ServerPid()) - server0) / n;
  state.counters["client_us"] = client * 1e6;
  state.counters["xserver_us"] = server * 1e6;
  // No byte count is passed, so even a tick of small sprites is set against a whole frame.
  Beside(state, client + server);
}

}  // namespace bench
