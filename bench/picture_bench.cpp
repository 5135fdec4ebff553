// The picture saver's tick, moving and centred, on a 1920x1080 screen with a
// 640x480 picture, beside memcpy of the same frame, with the allocations per tick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "support/alloc_count.h"
#include "picture/saveunit.h"
#include "platform/backend/headless/headless.h"
#include "platform/vcl/forms.h"
#include "platform/win/bmp.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1920, kScreenH = 1080;
// Four bytes per pixel, 8,294,400 in all.
constexpr std::size_t kFrameBytes = std::size_t(kScreenW) * kScreenH * 4;

// A saver running in a temporary Windows directory and drive c:.
class PictureSaver {
 public:
  // Directories, environment, settings and picture are all in place before the application and
  // form are created. Each construction overwrites the two environment variables, which stay set
  // afterwards.
  explicit PictureSaver(bool move) {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(tmpl.data())) std::abort();
    m_root = tmpl;
    fs::create_directories(m_root / "windows");
    fs::create_directories(m_root / "c" / "bitmaps");
    setenv("PELMORA_WINDIR", (m_root / "windows").c_str(), 1);
    setenv("PELMORA_DRIVES", ("c=" + (m_root / "c").string()).c_str(), 1);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(m_root / "windows" / "PELMORA.Ini")
        << "[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move="
        << (move ? 1 : 0) << "\n";
    WritePicture(m_root / "c" / "bitmaps" / "photo.bmp", 640, 480);
    auto b = std::make_unique<backend::HeadlessBackend>(kScreenW, kScreenH);
    // Keeps a plain pointer for the benchmark, since ownership moves to Install on the next line.
    m_backend = b.get();
    backend::Install(std::move(b));
    m_app = std::make_unique<vcl::TApplication>("TORVEKA");
    m_app->CreateForm(torveka::SaveForm);
    torveka::SaveForm->Show();
  }
  // The application goes first, while its backend is still installed; SaveForm is cleared so the
  // global does not dangle. The error code keeps a failed clean-up from throwing out of the
  // destructor.
  ~PictureSaver() {
    m_app.reset();
    torveka::SaveForm = nullptr;
    backend::Uninstall();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  torveka::TSaveForm& Form() { return *torveka::SaveForm; }
  backend::HeadlessBackend& Backend() { return *m_backend; }
  bool Ok() const { return m_backend->Boxes().empty(); }

 private:
  static void WritePicture(const fs::path& p, int w, int h) {
    win::Bitmap bm(w, h, win::PixelFormat::Xrgb32);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(bm.Scanline(y));
      // Varies the pixels along both axes: x 1, y 1 gives 0x10101 ^ 0x1003 = 0x11102.
      for (int x = 0; x < w; ++x) row[x] = std::uint32_t(x * 0x10101 ^ y * 0x1003);
    }
    auto bytes = win::WriteBmp(bm);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path m_root;
  backend::HeadlessBackend* m_backend = nullptr;
  std::unique_ptr<vcl::TApplication> m_app;
};

// Seconds per memcpy of one frame, measured now.
double MemcpySeconds(int rounds) {
  static std::vector<std::uint8_t> src(kFrameBytes, 1), dst(kFrameBytes);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    // These two calls keep the compiler from dropping copies whose result is never read.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Arg: 1 moving, 0 centred.
void BM_PictureTick(benchmark::State& state) {
  PictureSaver saver(state.range(0) != 0);
  // A width of 640 shows that the form holds the picture written above, so a saver without it is
  // not measured.
  if (!saver.Ok() || saver.Form().pic->Width() != 640) {
    state.SkipWithError("the saver did not start with its picture");
    return;
  }
  auto& form = saver.Form();
  auto* window = saver.Backend().LastWindow();
  // Warm up: the first ticks may size what the frame keeps.
  for (int i = 0; i < 10; ++i) form.FormAnimate();
  window->ClearPresented();
  std::size_t allocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    // The count is read outside the clock readings, so seconds covers only FormAnimate.
    // Allocations made while clearing the record fall after the second reading and are left out.
    std::size_t before = alloc::Allocations();
    auto start = std::chrono::steady_clock::now();
    form.FormAnimate();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += alloc::Allocations() - before;
    // Keeps the clearing out of the time the library reports; seconds leaves it out already.
    state.PauseTiming();
    window->ClearPresented();  // the test backend's record, not the tick's work
    state.ResumeTiming();
  }
  double tick = seconds / double(state.iterations());
  // Copies are timed in the same run, so the ratio compares both under similar machine conditions:
  // a 2 ms tick beside a 1 ms copy gives 2.
  double copy = MemcpySeconds(50);
  state.counters["allocs_per_tick"] = double(allocations) / double(state.iterations());
  state.counters["ratio_to_memcpy"] = tick / copy;
  state.counters["memcpy_us"] = copy * 1e6;
}
BENCHMARK(BM_PictureTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
