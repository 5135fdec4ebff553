// Presenting through the Qt backend under Xvfb: nothing, a full 1920 x 1080
// frame and two 200 x 110 rectangles, through shared memory and through
// Qt's painting, the client's and the X server's CPU counted beside the
// run's memcpy reference.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <vector>

#include "common.h"
#include "platform/backend/qt/qt_backend.h"
#include "platform/vcl/forms.h"

namespace {

// A saver-style form shown full screen on the benchmark's display.
struct SaverForm {
  SaverForm() : form(nullptr) {
    form.BorderStyle = vcl::TBorderStyle::bsNone;
    form.WindowState = vcl::TWindowState::wsMaximized;
    form.FormStyle = vcl::TFormStyle::fsStayOnTop;
    form.Show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    bench::Display::Get().RoundTrip();
  }
  vcl::TForm form;
};

// Arg: shared memory (1) or Qt's painting (0).
void Present(benchmark::State& state, const std::vector<win::IntRect>& rects) {
  if (!bench::Display::Get().Ok()) return state.SkipWithError(bench::Display::Get().Why().c_str());
  bench::Lend lend;
  bench::Path path(state.range(0) != 0);
  SaverForm saver;
  auto* peer = static_cast<backend::qt::QtPeer*>(saver.form.Peer());
  if (!peer || saver.form.ClientWidth() != bench::kFrameW || saver.form.ClientHeight() != bench::kFrameH)
    return state.SkipWithError("the saver window did not cover the 1920 x 1080 screen");
  bench::QtTicks(state, *peer, [&] {
    for (const auto& r : rects) peer->Present(r);
    backend::Current().Flush();
  });
  std::int64_t bytes = 0;
  for (const auto& r : rects) bytes += std::int64_t(r.Width()) * r.Height() * 4;
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

// The loop turn and the server round trip alone, for reading the others.
void BM_Present_Nothing(benchmark::State& state) { Present(state, {}); }
BENCHMARK(BM_Present_Nothing)->ArgName("shm")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_Present_FullFrame(benchmark::State& state) { Present(state, {win::IntRect{0, 0, bench::kFrameW, bench::kFrameH}}); }
BENCHMARK(BM_Present_FullFrame)->ArgName("shm")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_Present_TwoSprites_200x110(benchmark::State& state) {
  Present(state, {win::IntRect{300, 200, 500, 310}, win::IntRect{1200, 700, 1400, 810}});
}
BENCHMARK(BM_Present_TwoSprites_200x110)->ArgName("shm")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
