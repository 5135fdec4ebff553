#pragma once
// What the benchmarks of one run share: the one memcpy reference every
// figure stands beside, the CPU time of a process (the X server's is
// counted beside ours), a private X server with the Qt backend on it, and
// a temporary Windows directory and drive c: for the programs' settings.
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace backend {
class Backend;
}
namespace backend::qt {
class QtPeer;
}

namespace bench {

constexpr int kFrameW = 1920, kFrameH = 1080;
constexpr std::size_t kFrameBytes = std::size_t(kFrameW) * kFrameH * 4;

// Seconds for one memcpy of a 1920 x 1080 x 4 frame: measured once, when
// the run starts, and the same beside every figure.
double FrameMemcpySeconds();
// Puts the reference beside a figure: memcpy_us is the reference itself,
// x_memcpy the figure's seconds over the reference's seconds for the same
// bytes (the reference scaled to them when they are not a frame's).
void Beside(benchmark::State& state, double seconds, std::size_t bytes = kFrameBytes);

// CPU seconds a process has used so far, all its threads.
double CpuSeconds(pid_t pid);

// A folder with a Windows directory (PELMORA_WINDIR) holding the settings
// text given and a drive c: (PELMORA_DRIVES) with an empty c:\bitmaps.
class Settings {
 public:
  explicit Settings(const std::string& ini);
  ~Settings();
  std::filesystem::path Root() const { return m_root; }
  std::filesystem::path Bitmaps() const { return m_root / "c" / "bitmaps"; }
  // A 24-bit picture whose neighbouring pixels differ, in c:\bitmaps.
  void WritePicture(const std::string& name, int w, int h) const;

 private:
  std::filesystem::path m_root;
};

// The run's own Xvfb of 1920 x 1080 and a Qt backend on it, made at first
// use; the benchmarks that need them borrow the backend (Lend).
class Display {
 public:
  static Display& Get();
  bool Ok() const { return m_backend != nullptr; }
  const std::string& Why() const { return m_why; }
  pid_t ServerPid() const;
  // Waits until the server has done everything Qt sent it.
  void RoundTrip() const;
  std::unique_ptr<backend::Backend>& Backend() { return m_backend; }

 private:
  Display();
  void End();
  struct Server;
  std::unique_ptr<Server> m_server;
  std::unique_ptr<backend::Backend> m_backend;
  std::string m_why;
  std::string m_runtime;
};

// Installs the display's Qt backend as the current one while it lives.
class Lend {
 public:
  Lend();
  ~Lend();

 private:
  std::unique_ptr<backend::Backend> m_previous;
};

// Forces the way windows made while it lives present: shared memory when
// the server offers it, or Qt's painting.
class Path {
 public:
  explicit Path(bool shared_memory);
  ~Path();
};

// Ticks on the Qt backend as its timers run them: the window first waits
// until the server has read its last frame, then tick() runs and presents;
// then the loop takes its events and the server finishes. Counts the
// client's and the server's CPU per tick beside the reference.
void QtTicks(benchmark::State& state, backend::qt::QtPeer& peer, const std::function<void()>& tick);

}  // namespace bench
