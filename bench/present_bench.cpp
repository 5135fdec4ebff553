// Presenting through the Qt backend under a private Xvfb: a full
// 1920 x 1080 frame and two 200 x 110 rectangles, each beside memcpy of a
// frame in the same run, and the idle CPU of a saver window whose 50 ms
// timer (speed 10) runs an empty step.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "platform/backend/qt/qt_backend.h"
#include "platform/vcl/forms.h"
#include "tests/e2e/support/xvfb.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// A private X server of the frame's size, for the whole run.
class BenchDisplay {
 public:
  static BenchDisplay& Get() {
    // Never destroyed by the static destructors: ended at exit, before
    // Qt's own globals go.
    static BenchDisplay* d = new BenchDisplay;
    return *d;
  }
  bool Ok() const { return m_backend != nullptr; }
  const std::string& Why() const { return m_why; }
  std::unique_ptr<backend::Backend>& Backend() { return m_backend; }

 private:
  BenchDisplay() {
    m_xvfb = std::make_unique<e2e::Xvfb>("1920x1080x24");
    if (!m_xvfb->Running()) {
      m_why = "Xvfb is not available";
      return;
    }
    const std::string& display = m_xvfb->Display();
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "pelmora-bench-XXXXXX").string();
      if (mkdtemp(tmpl.data())) {
        m_runtime = tmpl;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
      }
    }
    static int argc = 1;
    static char name[] = "pelmora_bench";
    static char* argv[] = {name, nullptr};
    m_backend = std::make_unique<backend::qt::QtBackend>(argc, argv);
    std::atexit([] { Get().End(); });
  }

  void End() {
    m_backend.reset();
    if (!m_runtime.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(m_runtime, ec);
    }
    m_xvfb.reset();
  }

  std::unique_ptr<e2e::Xvfb> m_xvfb;
  std::unique_ptr<backend::Backend> m_backend;
  std::string m_why;
  std::string m_runtime;
};

// Lends the Qt backend to the global slot for one benchmark.
class Lend {
 public:
  Lend() : m_previous(backend::Uninstall()) { backend::Install(std::move(BenchDisplay::Get().Backend())); }
  ~Lend() {
    BenchDisplay::Get().Backend() = backend::Uninstall();
    if (m_previous) backend::Install(std::move(m_previous));
  }

 private:
  std::unique_ptr<backend::Backend> m_previous;
};

// Waits until the server has done everything Qt sent it.
void ServerRoundTrip() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* c = x11->connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A saver-style form shown full screen on the benchmark's display.
struct SaverForm {
  SaverForm() : form(nullptr) {
    form.BorderStyle = vcl::TBorderStyle::bsNone;
    form.WindowState = vcl::TWindowState::wsMaximized;
    form.FormStyle = vcl::TFormStyle::fsStayOnTop;
    form.Show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ServerRoundTrip();
  }
  vcl::TForm form;
};

void PresentAndWait(backend::WindowPeer& peer, const std::vector<win::IntRect>& rects) {
  for (const auto& r : rects) peer.Present(r);
  QCoreApplication::processEvents();
  ServerRoundTrip();
}

void BM_Present_MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint32_t> a(std::size_t(kW) * kH, 0x123456), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.size() * 4));
}
BENCHMARK(BM_Present_MemcpyFrame);

void Present(benchmark::State& state, const std::vector<win::IntRect>& rects) {
  if (!BenchDisplay::Get().Ok()) {
    state.SkipWithError(BenchDisplay::Get().Why().c_str());
    return;
  }
  Lend lend;
  SaverForm saver;
  backend::WindowPeer* peer = saver.form.Peer();
  if (!peer || saver.form.ClientWidth() != kW || saver.form.ClientHeight() != kH) {
    state.SkipWithError("the saver window did not cover the 1920 x 1080 screen");
    return;
  }
  for (auto _ : state) PresentAndWait(*peer, rects);
  std::int64_t bytes = 0;
  for (const auto& r : rects) bytes += std::int64_t(r.Width()) * r.Height() * 4;
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

// The loop turn and the server round trip alone, for reading the others.
void BM_Present_Nothing(benchmark::State& state) { Present(state, {}); }
BENCHMARK(BM_Present_Nothing)->Unit(benchmark::kMicrosecond);

void BM_Present_FullFrame(benchmark::State& state) { Present(state, {win::IntRect{0, 0, kW, kH}}); }
BENCHMARK(BM_Present_FullFrame)->Unit(benchmark::kMicrosecond);

void BM_Present_TwoSprites_200x110(benchmark::State& state) {
  Present(state, {win::IntRect{300, 200, 500, 310}, win::IntRect{1200, 700, 1400, 810}});
}
BENCHMARK(BM_Present_TwoSprites_200x110)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Not a speed: the share of one core the process uses while a shown saver
// ticks every 50 ms with nothing to do, over three seconds.
void BM_Idle_Saver_Speed10_EmptyStep(benchmark::State& state) {
  if (!BenchDisplay::Get().Ok()) {
    state.SkipWithError(BenchDisplay::Get().Why().c_str());
    return;
  }
  Lend lend;
  SaverForm saver;
  long ticks = 0;
  int id = backend::Current().StartTimer(500 / 10, [&ticks] { ++ticks; });
  double cpu_share = 0;
  for (auto _ : state) {
    double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu_share = (CpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
  }
  backend::Current().StopTimer(id);
  state.counters["cpu_percent"] = cpu_share * 100.0;
  state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_Idle_Saver_Speed10_EmptyStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
