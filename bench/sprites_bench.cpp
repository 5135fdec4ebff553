// The sprite savers' ticks on a 1920x1080 screen: the aircraft with all
// five sprites crossing, the logo with its three instances, each beside
// memcpy of the sprites' bytes and of a whole frame, with the allocations
// per tick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "aircraft/saveunit.h"
#include "support/alloc_count.h"
#include "logo/saveunit.h"
#include "platform/backend/headless/headless.h"
#include "platform/vcl/forms.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr std::size_t kFrameBytes = std::size_t(kScreenW) * kScreenH * 4;

// A headless screen, an application and a settings folder of its own.
class Surroundings {
 public:
  explicit Surroundings(const char* exe) {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    m_root = tmpl;
    setenv("PELMORA_WINDIR", m_root.c_str(), 1);
    setenv("PELMORA_DRIVES", ("c=" + m_root.string()).c_str(), 1);
    auto b = std::make_unique<backend::HeadlessBackend>(kScreenW, kScreenH);
    m_backend = b.get();
    backend::Install(std::move(b));
    m_app = std::make_unique<vcl::TApplication>(exe);
  }
  ~Surroundings() {
    m_app.reset();
    backend::Uninstall();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  vcl::TApplication& App() { return *m_app; }
  backend::HeadlessBackend& Backend() { return *m_backend; }

 private:
  fs::path m_root;
  backend::HeadlessBackend* m_backend = nullptr;
  std::unique_ptr<vcl::TApplication> m_app;
};

// Seconds per memcpy of n bytes, measured now.
double MemcpySeconds(std::size_t n, int rounds) {
  std::vector<std::uint8_t> src(n, 1), dst(n);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Times tick() per iteration, the test window's record of presented
// rectangles cleared outside the timing.
template <class Tick>
void Measure(benchmark::State& state, Surroundings& s, std::size_t sprite_bytes, Tick tick) {
  auto* window = s.Backend().LastWindow();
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
  const double frame = MemcpySeconds(kFrameBytes, 50);
  const double sprites = MemcpySeconds(sprite_bytes, 2000);
  state.counters["allocs_per_tick"] = double(allocations) / double(state.iterations());
  state.counters["ratio_to_frame_memcpy"] = per_tick / frame;
  state.counters["ratio_to_sprites_memcpy"] = per_tick / sprites;
  state.counters["frame_memcpy_us"] = frame * 1e6;
  state.counters["sprites_memcpy_us"] = sprites * 1e6;
}

void BM_AircraftTickFiveSprites(benchmark::State& state) {
  Surroundings s("QUINTARE");
  s.App().CreateForm(quintare::SaveForm);
  quintare::TSaveForm& f = *quintare::SaveForm;
  f.Show();
  if (!s.Backend().Boxes().empty() || f.ScreenWidth != kScreenW) {
    state.SkipWithError("the saver did not start");
    return;
  }
  // Five places spread over the screen, overlapping in pairs; each tick
  // draws there and erases where the last tick drew.
  bool* active[5] = {&f.Active1, &f.Active2, &f.Active3, &f.Active4, &f.Active5};
  win::TRect* draw[5] = {&f.DrawRect1, &f.DrawRect2, &f.DrawRect3, &f.DrawRect4, &f.DrawRect5};
  win::TRect* last[5] = {&f.LastRect1, &f.LastRect2, &f.LastRect3, &f.LastRect4, &f.LastRect5};
  const win::TRect* pic[5] = {&f.PicRect1, &f.PicRect2, &f.PicRect3, &f.PicRect4, &f.PicRect5};
  win::TRect places[5];
  std::size_t bytes = 0;
  for (int i = 0; i < 5; ++i) {
    const int w = pic[i]->Right, h = pic[i]->Bottom, left = 300 + 280 * i, top = 200 + 120 * (i % 3);
    places[i] = win::Rect(left, top, left + w, top + h);
    *draw[i] = *last[i] = places[i];
    bytes += std::size_t(w) * std::size_t(h) * 4;
  }
  auto tick = [&] {
    for (int i = 0; i < 5; ++i) {
      *active[i] = true;
      *draw[i] = places[i];
    }
    f.FormAnimate();
  };
  Measure(state, s, bytes, tick);
  quintare::SaveForm = nullptr;
}
BENCHMARK(BM_AircraftTickFiveSprites)->Unit(benchmark::kMicrosecond);

void BM_LogoTick(benchmark::State& state) {
  Surroundings s("MORDAVEL");
  s.App().CreateForm(mordavel::SaveForm);
  mordavel::TSaveForm& f = *mordavel::SaveForm;
  f.Show();
  if (!s.Backend().Boxes().empty() || f.ScreenWidth != kScreenW) {
    state.SkipWithError("the saver did not start");
    return;
  }
  const std::size_t bytes =
      std::size_t(2 * f.PicRect1.Right * f.PicRect1.Bottom + f.PicRect2.Right * f.PicRect2.Bottom) * 4;
  Measure(state, s, bytes, [&] { f.FormAnimate(); });
  mordavel::SaveForm = nullptr;
}
BENCHMARK(BM_LogoTick)->Unit(benchmark::kMicrosecond);

}  // namespace
