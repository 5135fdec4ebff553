// The built programs as users run them: each at speed 10 for 10 s under an
// Xvfb of its own at 640x480, 1920x1080 and 3840x2160, with the share of
// one core that the program and the X server each use and the program's
// peak resident memory, all in one table.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common.h"
#include "tests/e2e/support/process.h"
#include "tests/e2e/support/x_client.h"
#include "tests/e2e/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kRun = 10s;

struct Program {
  const char* name;
  const char* exe;
  // Run takes a non-empty list as desktop mode and then accepts a mapped window of any size.
  std::vector<std::string> args;
  const char* ini;
  bool picture;  // a 640x480 picture file in c:\bitmaps
};

// The registered benchmarks keep references to these entries, so the table must live as long as
// the run.
const Program kPrograms[] = {
    {"TORVEKA_moving_640x480_picture", TORVEKA_EXE, {},
     "[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move=1\n", true},
    {"TORVEKA_centred_640x480_picture", TORVEKA_EXE, {},
     "[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move=0\n", true},
    {"TORVEKA_moving_builtin_picture", TORVEKA_EXE, {},
     "[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\nCorvalen-Move=1\n", false},
    {"QUINTARE", QUINTARE_EXE, {}, "[Screen Saver]\nVessaro-Speed=10\n", false},
    {"MORDAVEL", MORDAVEL_EXE, {}, "[Screen Saver]\nFerrowyn-Speed=10\n", false},
    {"QUINTARE_desktop_root", QUINTARE_EXE, {"/ani"}, "[Screen Saver]\nVessaro-Speed=10\n", false},
    {"MORDAVEL_desktop_root", MORDAVEL_EXE, {"/ani"}, "[Screen Saver]\nFerrowyn-Speed=10\n", false},
};

struct Screen {
  const char* name;
  int width, height;
};

// The name is also the geometry given to Xvfb ("640x480" becomes "640x480x24"), so it must agree
// with width and height.
const Screen kScreens[] = {{"640x480", 640, 480}, {"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};

// The peak resident set of a running process, in MB.
double PeakRssMb(pid_t pid) {
  // The kernel gives VmHWM in kB: "VmHWM: 51200 kB" parses as 51200 and returns 50. The peak
  // counts from the program's start, not from the measured span; a missing file or line gives 0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void Run(benchmark::State& state, const Program& program, const Screen& screen) {
  if (!e2e::Xvfb::Available()) return state.SkipWithError("Xvfb is not available");
  e2e::Xvfb server(std::string(screen.name) + "x24");
  if (!server.Running()) return state.SkipWithError("Xvfb did not start");
  e2e::XClient x(server.Display());
  x.SetRootColor(0x336699);
  // Made before the process, because PELMORA_WINDIR and PELMORA_DRIVES are set here in our own
  // environment and are not in the list handed to the program.
  bench::Settings settings(program.ini);
  if (program.picture) settings.WritePicture("photo.bmp", 640, 480);
  const std::string home = settings.Root().string();
  std::filesystem::create_directories(home + "/run");
  // The XDG rules want the runtime directory open to its owner alone.
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  // Display and Path may already have changed some of these variables in this process, so the list
  // names them anew for the program.
  e2e::Process p(program.exe, program.args,
                 {{"DISPLAY", server.Display()},
                  {"WAYLAND_DISPLAY", std::nullopt},
                  {"QT_QPA_PLATFORM", std::nullopt},
                  {"PELMORA_BACKEND", std::nullopt},
                  {"PELMORA_SHM", std::nullopt},
                  {"XDG_RUNTIME_DIR", home + "/run"},
                  {"XDG_CONFIG_HOME", home + "/config"},
                  {"XDG_DATA_HOME", home + "/data"}});
  // Shown: a full-screen window, or in desktop mode the window off screen.
  const bool shown = e2e::WaitFor([&] {
    for (const e2e::XWindow& w : x.MappedTopLevels())
      if (!program.args.empty() || (w.width == screen.width && w.height == screen.height)) return true;
    return false;
  });
  // A window may appear and its program still end at once, so both are checked.
  if (!shown || !p.Running()) return state.SkipWithError(("the program did not show: " + p.Stderr()).c_str());
  // Past its start, into its ticks.
  std::this_thread::sleep_for(1s);
  // Registered for one iteration, so the counters describe a single span of about 10 s.
  for (auto _ : state) {
    const double client0 = bench::CpuSeconds(p.Pid()), server0 = bench::CpuSeconds(server.Pid());
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kRun);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Divided by the measured time, since a sleep can overrun: 0.5 CPU seconds in 10 s give 5.
    // Several busy threads can pass 100.
    const double client = (bench::CpuSeconds(p.Pid()) - client0) / wall * 100;
    const double xserver = (bench::CpuSeconds(server.Pid()) - server0) / wall * 100;
    // UseManualTime makes the library report this value as the iteration's time.
    state.SetIterationTime(wall);
    state.counters["client_pct"] = client;
    state.counters["xserver_pct"] = xserver;
    state.counters["total_pct"] = client + xserver;
    state.counters["peak_rss_MB"] = PeakRssMb(p.Pid());
    // Set directly rather than through Beside, as a share of a core has no byte count to scale by.
    state.counters["memcpy_us"] = bench::FrameMemcpySeconds() * 1e6;
  }
  // The program is asked to end and waited for while its server and settings folder still exist;
  // both go when Run returns.
  p.Signal(SIGTERM);
  p.Wait(10s);
}

// The initialiser runs before main, so all 7 x 3 = 21 benchmarks are registered when main runs
// them. It must stay below both tables, which are initialised in file order. The captures refer to
// the table entries themselves, not to the loop variables. With at least 11 s of sleep in each, a
// full run takes about four minutes or more.
[[maybe_unused]] const bool kRegistered = [] {
  for (const Program& program : kPrograms)
    for (const Screen& screen : kScreens)
      benchmark::RegisterBenchmark(("BM_Program/" + std::string(program.name) + "/" + screen.name).c_str(),
                                   [&program, &screen](benchmark::State& s) { Run(s, program, screen); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
