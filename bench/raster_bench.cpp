// Block transfers as the programs use them, each beside the run's memcpy
// reference scaled to the same bytes (x_memcpy), and allocs counts
// operator new calls inside the timed loop (it must be 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "common.h"
#include "support/alloc_count.h"
#include "platform/win/gdi.h"

namespace {

using Clock = std::chrono::steady_clock;
using win::Bitmap;
using win::DC;
using win::PixelFormat;

using bench::kFrameH;
using bench::kFrameW;
constexpr int kSpriteW = 200, kSpriteH = 110;

std::unique_ptr<Bitmap> Pattern(int w, int h, PixelFormat f) {
  auto b = std::make_unique<Bitmap>(w, h, f);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b->Scanline(y);
    for (int i = 0; i < b->Stride(); ++i) row[i] = std::uint8_t(i * 7 + y * 13);
  }
  for (int i = 0; i < 256; ++i)
    b->Palette()[std::size_t(i)] = win::RGBQuad{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
  return b;
}

// Times one transfer, repeated; the first call, before the clock starts,
// sizes the scratch buffers as the first tick of a program would.
void Transfer(benchmark::State& state, DC& dst, int x, int y, int w, int h, DC* src, int sx, int sy,
              win::DWORD rop) {
  win::StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
  const std::size_t allocs = alloc::Allocations();
  const auto t0 = Clock::now();
  for (auto _ : state) {
    win::StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
    benchmark::ClobberMemory();
  }
  const auto t1 = Clock::now();
  const double allocated = double(alloc::Allocations() - allocs);
  const double seconds = std::chrono::duration<double>(t1 - t0).count() / double(state.iterations());
  state.counters["allocs"] = allocated;
  bench::Beside(state, seconds, std::size_t(w) * std::size_t(h) * 4);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * w * h * 4);
}

void BM_SrcCopy_Frame_From32(benchmark::State& state) {
  auto src = Pattern(kFrameW, kFrameH, PixelFormat::Xrgb32);
  Bitmap dst(kFrameW, kFrameH, PixelFormat::Xrgb32);
  DC d(&dst), s(src.get());
  Transfer(state, d, 0, 0, kFrameW, kFrameH, &s, 0, 0, win::SRCCOPY);
}
BENCHMARK(BM_SrcCopy_Frame_From32);

void BM_SrcCopy_Frame_From8(benchmark::State& state) {
  auto src = Pattern(kFrameW, kFrameH, PixelFormat::Pal8);
  Bitmap dst(kFrameW, kFrameH, PixelFormat::Xrgb32);
  DC d(&dst), s(src.get());
  Transfer(state, d, 0, 0, kFrameW, kFrameH, &s, 0, 0, win::SRCCOPY);
}
BENCHMARK(BM_SrcCopy_Frame_From8);

void BM_Blackness_Frame(benchmark::State& state) {
  Bitmap dst(kFrameW, kFrameH, PixelFormat::Xrgb32);
  DC d(&dst);
  Transfer(state, d, 0, 0, kFrameW, kFrameH, nullptr, 0, 0, win::BLACKNESS);
}
BENCHMARK(BM_Blackness_Frame);

// The sprite steps: a 1-bit mask ANDed and an 8-bit picture XORed into the
// composition image, at a place that is not aligned to anything.
void BM_SrcAnd_Sprite_Mask1(benchmark::State& state) {
  auto mask = Pattern(kSpriteW, kSpriteH, PixelFormat::Mono1);
  auto temp = Pattern(kFrameW, kFrameH, PixelFormat::Xrgb32);
  DC d(temp.get()), s(mask.get());
  Transfer(state, d, 333, 217, kSpriteW, kSpriteH, &s, 0, 0, win::SRCAND);
}
BENCHMARK(BM_SrcAnd_Sprite_Mask1);

void BM_SrcInvert_Sprite_Pal8(benchmark::State& state) {
  auto pic = Pattern(kSpriteW, kSpriteH, PixelFormat::Pal8);
  auto temp = Pattern(kFrameW, kFrameH, PixelFormat::Xrgb32);
  DC d(temp.get()), s(pic.get());
  Transfer(state, d, 333, 217, kSpriteW, kSpriteH, &s, 0, 0, win::SRCINVERT);
}
BENCHMARK(BM_SrcInvert_Sprite_Pal8);

// The expansion a paletted picture gets once, when it is loaded.
void BM_Expand_Frame_Pal8(benchmark::State& state) {
  auto pic = Pattern(kFrameW, kFrameH, PixelFormat::Pal8);
  const auto t0 = Clock::now();
  for (auto _ : state) {
    pic->Changed();
    benchmark::DoNotOptimize(pic->Expanded());
  }
  const auto t1 = Clock::now();
  bench::Beside(state, std::chrono::duration<double>(t1 - t0).count() / double(state.iterations()));
}
BENCHMARK(BM_Expand_Frame_Pal8);

}  // namespace
