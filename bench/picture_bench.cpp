// The picture saver's tick, moving and centred, on a 1920x1080 screen with a
// 640x480 picture: headless (the tick's own work, with its allocations) and
// on the Qt backend under Xvfb with the present and the X server's CPU
// counted, through shared memory and through Qt's painting.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>

#include "common.h"
#include "picture/saveunit.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/vcl/forms.h"
#include "support/alloc_count.h"

namespace {

std::string Ini(bool move) {
  return std::string("[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move=") + (move ? "1" : "0") +
         "\n";
}

// The saver shown on the current backend with a 640x480 picture.
class PictureSaver {
 public:
  explicit PictureSaver(bool move) : m_settings(Ini(move)) {
    m_settings.WritePicture("photo.bmp", 640, 480);
    m_app = std::make_unique<vcl::TApplication>("TORVEKA");
    m_app->CreateForm(torveka::SaveForm);
    torveka::SaveForm->Show();
    // The benchmark runs the ticks itself.
    torveka::SaveForm->AnimationTimer->SetEnabled(false);
  }
  ~PictureSaver() {
    m_app.reset();
    torveka::SaveForm = nullptr;
  }
  torveka::TSaveForm& Form() { return *torveka::SaveForm; }
  bool Ok() const { return torveka::SaveForm->pic->Width() == 640; }
  // One tick as the timer runs it: the step, then its drawing presented.
  void Tick() {
    m_app->Guard([this] { Form().FormAnimate(); });
  }

 private:
  bench::Settings m_settings;
  std::unique_ptr<vcl::TApplication> m_app;
};

// Arg: 1 moving, 0 centred.
void BM_PictureTick_Headless(benchmark::State& state) {
  backend::Install(std::make_unique<backend::HeadlessBackend>(bench::kFrameW, bench::kFrameH));
  {
    PictureSaver saver(state.range(0) != 0);
    auto* window = static_cast<backend::HeadlessBackend&>(backend::Current()).LastWindow();
    if (!saver.Ok()) {
      state.SkipWithError("the saver did not start with its picture");
    } else {
      for (int i = 0; i < 10; ++i) saver.Tick();
      std::size_t allocations = 0;
      double seconds = 0;
      for (auto _ : state) {
        const std::size_t before = alloc::Allocations();
        const auto start = std::chrono::steady_clock::now();
        saver.Tick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += alloc::Allocations() - before;
        state.PauseTiming();
        window->ClearPresented();  // the test backend's record, not the tick's work
        state.ResumeTiming();
      }
      state.counters["allocs_per_tick"] = double(allocations) / double(state.iterations());
      bench::Beside(state, seconds / double(state.iterations()));
    }
  }
  backend::Uninstall();
}
BENCHMARK(BM_PictureTick_Headless)->ArgName("moving")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Args: moving (1) or centred (0); shared memory (1) or Qt's painting (0).
void BM_PictureTick_Qt(benchmark::State& state) {
  if (!bench::Display::Get().Ok()) {
    state.SkipWithError(bench::Display::Get().Why().c_str());
    return;
  }
  bench::Lend lend;
  bench::Path path(state.range(1) != 0);
  PictureSaver saver(state.range(0) != 0);
  auto* peer = static_cast<backend::qt::QtPeer*>(saver.Form().Peer());
  if (!saver.Ok() || saver.Form().ClientWidth() != bench::kFrameW) {
    state.SkipWithError("the saver did not cover the screen with its picture");
    return;
  }
  bench::QtTicks(state, *peer, [&] { saver.Tick(); });
}
BENCHMARK(BM_PictureTick_Qt)
    ->ArgNames({"moving", "shm"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
