// The bitmap reader on 1920 x 1080 files of 8 and 24 bits per pixel, loaded
// as the picture saver loads them (expanded to 32 bits): the time per read
// beside the run's memcpy reference, and the bytes a read holds at its peak
// beside the picture's 32-bit size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common.h"
#include "platform/win/bmp.h"
#include "platform/win/gdi.h"
#include "support/alloc_count.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr std::size_t kPictureBytes = std::size_t(kWidth) * kHeight * 4;

// The two files, written once into a folder removed at exit.
class Files {
 public:
  Files() {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) m_dir = tmpl;
    win::Bitmap pal(kWidth, kHeight, win::PixelFormat::Pal8);
    for (int i = 0; i < 256; ++i) pal.Palette()[i] = win::RGBQuad{std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
    win::Bitmap rgb(kWidth, kHeight, win::PixelFormat::Xrgb32);
    for (int y = 0; y < kHeight; ++y) {
      auto* px = reinterpret_cast<std::uint32_t*>(rgb.Scanline(y));
      for (int x = 0; x < kWidth; ++x) {
        pal.Scanline(y)[x] = std::uint8_t(x * 7 + y * 3);
        px[x] = std::uint32_t(x * 0x10101 ^ y * 0x1003) & 0xFFFFFF;
      }
    }
    Write("pal8.bmp", win::WriteBmp(pal));
    Write("rgb24.bmp", win::WriteBmp(rgb));
  }
  ~Files() {
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }

 private:
  void Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path m_dir;
};

const Files& TheFiles() {
  static Files files;
  return files;
}

// Arg: bits per pixel of the file.
void BM_ReadBmpFile(benchmark::State& state) {
  const std::string path = TheFiles().Path(state.range(0) == 8 ? "pal8.bmp" : "rgb24.bmp");
  std::size_t peak = 0;
  double seconds = 0;
  for (auto _ : state) {
    const std::size_t before = alloc::LiveBytes();
    alloc::ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    auto bitmap = win::ReadBmpFile(path, win::BmpPalette::kExpand);
    benchmark::DoNotOptimize(bitmap->Bits());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, alloc::PeakBytes() - before);
  }
  bench::Beside(state, seconds / double(state.iterations()), kPictureBytes);
  state.counters["peak_bytes"] = double(peak);
  state.counters["picture_32bit_bytes"] = double(kPictureBytes);
  state.counters["peak_over_picture"] = double(peak) / double(kPictureBytes);
}
BENCHMARK(BM_ReadBmpFile)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
