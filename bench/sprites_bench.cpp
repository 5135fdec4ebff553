// The sprite savers' ticks on a 1920x1080 screen: the aircraft with all
// five sprites crossing, the logo with its three instances. Headless (the
// tick's own work, with its allocations), and on the Qt backend under Xvfb
// with the present and the X server's CPU counted: in a window, and the
// aircraft in desktop mode on the X11 root.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "aircraft/saveunit.h"
#include "common.h"
#include "logo/saveunit.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/vcl/forms.h"
#include "support/alloc_count.h"

namespace {

constexpr const char* kIni = "[Screen Saver]\nVessaro-Speed=10\nFerrowyn-Speed=10\n";

// A sprite saver of form class F shown on the current backend.
template <class F>
class SpriteSaver {
 public:
  SpriteSaver(const char* exe, F*& var, bool desktop) : m_settings(kIni), m_var(var) {
    m_app = std::make_unique<vcl::TApplication>(exe);
    m_app->CreateForm(var);
    var->AniMode = desktop;
    var->Show();
    // The benchmark runs the ticks itself.
    var->AnimationTimer->SetEnabled(false);
  }
  ~SpriteSaver() {
    m_app.reset();
    m_var = nullptr;
  }
  F& Form() { return *m_var; }
  bool Ok() const { return m_var->ScreenWidth == bench::kFrameW; }
  // One tick as the timer runs it: the step, then its drawing presented.
  void Tick(const std::function<void()>& step) { m_app->Guard(step); }

 private:
  bench::Settings m_settings;
  F*& m_var;
  std::unique_ptr<vcl::TApplication> m_app;
};

// Five places spread over the screen, overlapping in pairs; each tick
// draws there and erases where the last tick drew.
std::function<void()> FiveSprites(quintare::TSaveForm& f, std::size_t& bytes) {
  bool* active[5] = {&f.Active1, &f.Active2, &f.Active3, &f.Active4, &f.Active5};
  win::TRect* draw[5] = {&f.DrawRect1, &f.DrawRect2, &f.DrawRect3, &f.DrawRect4, &f.DrawRect5};
  win::TRect* last[5] = {&f.LastRect1, &f.LastRect2, &f.LastRect3, &f.LastRect4, &f.LastRect5};
  const win::TRect* pic[5] = {&f.PicRect1, &f.PicRect2, &f.PicRect3, &f.PicRect4, &f.PicRect5};
  std::array<win::TRect, 5> places;
  bytes = 0;
  for (int i = 0; i < 5; ++i) {
    const int w = pic[i]->Right, h = pic[i]->Bottom, left = 300 + 280 * i, top = 200 + 120 * (i % 3);
    places[std::size_t(i)] = win::Rect(left, top, left + w, top + h);
    *draw[i] = *last[i] = places[std::size_t(i)];
    bytes += std::size_t(w) * std::size_t(h) * 4;
  }
  return [&f, places, active = std::to_array(active), draw = std::to_array(draw)] {
    for (std::size_t i = 0; i < 5; ++i) {
      *active[i] = true;
      *draw[i] = places[i];
    }
    f.FormAnimate();
  };
}

std::size_t LogoBytes(const mordavel::TSaveForm& f) {
  return std::size_t(2 * f.PicRect1.Right * f.PicRect1.Bottom + f.PicRect2.Right * f.PicRect2.Bottom) * 4;
}

// Times tick() headless, the test window's record of presented rectangles
// cleared outside the timing.
void Headless(benchmark::State& state, std::size_t sprite_bytes, const std::function<void()>& tick) {
  auto* window = static_cast<backend::HeadlessBackend&>(backend::Current()).LastWindow();
  // Warm up: save-under bitmaps and the raster core's row buffers.
  for (int i = 0; i < 100; ++i) {
    tick();
    window->ClearPresented();
  }
  std::size_t allocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const std::size_t before = alloc::Allocations();
    const auto start = std::chrono::steady_clock::now();
    tick();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += alloc::Allocations() - before;
    state.PauseTiming();
    window->ClearPresented();
    state.ResumeTiming();
  }
  const double per_tick = seconds / double(state.iterations());
  state.counters["allocs_per_tick"] = double(allocations) / double(state.iterations());
  // Beside the reference for a frame and for the sprites' bytes.
  state.counters["x_sprites_memcpy"] =
      per_tick / (bench::FrameMemcpySeconds() * double(sprite_bytes) / double(bench::kFrameBytes));
  bench::Beside(state, per_tick);
}

class HeadlessScreen {
 public:
  HeadlessScreen() { backend::Install(std::make_unique<backend::HeadlessBackend>(bench::kFrameW, bench::kFrameH)); }
  ~HeadlessScreen() { backend::Uninstall(); }
};

void BM_AircraftTick_Headless(benchmark::State& state) {
  HeadlessScreen screen;
  SpriteSaver<quintare::TSaveForm> s("QUINTARE", quintare::SaveForm, false);
  if (!s.Ok()) return state.SkipWithError("the saver did not start");
  std::size_t bytes = 0;
  auto step = FiveSprites(s.Form(), bytes);
  Headless(state, bytes, [&] { s.Tick(step); });
}
BENCHMARK(BM_AircraftTick_Headless)->Unit(benchmark::kMicrosecond);

void BM_LogoTick_Headless(benchmark::State& state) {
  HeadlessScreen screen;
  SpriteSaver<mordavel::TSaveForm> s("MORDAVEL", mordavel::SaveForm, false);
  if (!s.Ok()) return state.SkipWithError("the saver did not start");
  Headless(state, LogoBytes(s.Form()), [&] { s.Tick([&] { s.Form().FormAnimate(); }); });
}
BENCHMARK(BM_LogoTick_Headless)->Unit(benchmark::kMicrosecond);

// Arg: shared memory (1) or Qt's painting (0); in desktop mode the window
// is off the screen and the sprites go to the root.
template <class F>
void OnQt(benchmark::State& state, const char* exe, F*& var, bool desktop,
          const std::function<std::function<void()>(F&)>& make_step) {
  if (!bench::Display::Get().Ok()) return state.SkipWithError(bench::Display::Get().Why().c_str());
  bench::Lend lend;
  bench::Path path(state.range(0) != 0);
  SpriteSaver<F> s(exe, var, desktop);
  if (!s.Ok()) return state.SkipWithError("the saver did not start");
  std::function<void()> step = make_step(s.Form());
  bench::QtTicks(state, *static_cast<backend::qt::QtPeer*>(s.Form().Peer()), [&] { s.Tick(step); });
}

void BM_AircraftTick_Qt(benchmark::State& state) {
  OnQt<quintare::TSaveForm>(state, "QUINTARE", quintare::SaveForm, false, [](quintare::TSaveForm& f) {
    std::size_t bytes = 0;
    return FiveSprites(f, bytes);
  });
}
BENCHMARK(BM_AircraftTick_Qt)->ArgName("shm")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_LogoTick_Qt(benchmark::State& state) {
  OnQt<mordavel::TSaveForm>(state, "MORDAVEL", mordavel::SaveForm, false, [](mordavel::TSaveForm& f) {
    return std::function<void()>([&f] { f.FormAnimate(); });
  });
}
BENCHMARK(BM_LogoTick_Qt)->ArgName("shm")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_AircraftTick_DesktopRoot(benchmark::State& state) {
  OnQt<quintare::TSaveForm>(state, "QUINTARE", quintare::SaveForm, true, [](quintare::TSaveForm& f) {
    std::size_t bytes = 0;
    return FiveSprites(f, bytes);
  });
}
BENCHMARK(BM_AircraftTick_DesktopRoot)->ArgName("shm")->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
