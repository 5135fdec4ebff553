// A sprite's place written to the desktop and read back from it on the X11
// root path (our Xvfb runs no compositing manager), through the device
// surface's staging, the client's and the X server's CPU counted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "common.h"
#include "platform/backend/backend.h"
#include "platform/win/gdi.h"

namespace {

constexpr int kW = 200, kH = 110, kX = 333, kY = 217;

// Arg: 1 to the desktop, 0 from it.
void BM_Desktop_Sprite(benchmark::State& state) {
  bench::Display& d = bench::Display::Get();
  if (!d.Ok()) return state.SkipWithError(d.Why().c_str());
  bench::Lend lend;
  win::DeviceSurface* desktop = backend::Current().Desktop();
  if (!desktop || desktop->Width() != bench::kFrameW) return state.SkipWithError("no desktop surface");
  win::Bitmap temp(bench::kFrameW, bench::kFrameH, win::PixelFormat::Xrgb32);
  for (int y = 0; y < bench::kFrameH; ++y)
    for (int x = 0; x < bench::kFrameW; ++x) reinterpret_cast<std::uint32_t*>(temp.Scanline(y))[x] = std::uint32_t(x ^ y);
  win::DC screen(desktop), memory(&temp);
  const bool to_desktop = state.range(0) != 0;
  std::uint32_t px = 0;
  auto one = [&] {
    if (to_desktop) win::StretchBlt(screen, kX, kY, kW, kH, &memory, kX, kY, kW, kH, win::SRCCOPY);
    else win::StretchBlt(memory, kX, kY, kW, kH, &screen, kX, kY, kW, kH, win::SRCCOPY);
    // A read answers only after the server did everything asked before it.
    desktop->Read({0, 0, 1, 1}, &px, 1);
  };
  for (int i = 0; i < 10; ++i) one();
  const double client0 = bench::CpuSeconds(getpid()), server0 = bench::CpuSeconds(d.ServerPid());
  for (auto _ : state) one();
  const double n = double(state.iterations());
  const double client = (bench::CpuSeconds(getpid()) - client0) / n, server = (bench::CpuSeconds(d.ServerPid()) - server0) / n;
  state.counters["client_us"] = client * 1e6;
  state.counters["xserver_us"] = server * 1e6;
  bench::Beside(state, client + server, std::size_t(kW) * kH * 4);
}
BENCHMARK(BM_Desktop_Sprite)->ArgName("to_desktop")->Arg(1)->Arg(0)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
