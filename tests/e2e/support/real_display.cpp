/*
 * Gives each test its own X server, a client connection to it and a temporary folder tree, and
 * starts programs and tools in an environment that points at them. SetUp must have succeeded
 * before the other methods run, since they use the server, connection and folder without checking.
 * The window and screen helpers read through the test's own connection, not through the program
 * under test.
 */
#include "real_display.h"

#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace e2e {

const ProgramInfo& Torveka() {
  static const ProgramInfo p{TORVEKA_EXE, "Corvalen", "Torveka"};
  return p;
}
const ProgramInfo& Quintare() {
  static const ProgramInfo p{QUINTARE_EXE, "Vessaro", "Quintare"};
  return p;
}
const ProgramInfo& Mordavel() {
  static const ProgramInfo p{MORDAVEL_EXE, "Ferrowyn", "Mordavel"};
  return p;
}
const std::vector<ProgramInfo>& AllPrograms() {
  static const std::vector<ProgramInfo> all{Torveka(), Quintare(), Mordavel()};
  return all;
}

void RealDisplay::SetUp() {
  if (!Xvfb::Available()) GTEST_SKIP() << "Xvfb is not installed";
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // Taken before the server starts and released last in TearDown, so it spans the whole life of
  // the server and folder.
  m_lock = std::make_unique<SerialLock>();
  m_xvfb = std::make_unique<Xvfb>(ScreenSpec(), ServerArgs());
  ASSERT_TRUE(m_xvfb->Running()) << "Xvfb did not start";
  m_x = std::make_unique<XClient>(m_xvfb->Display());
  ASSERT_TRUE(m_x->Connected());
  m_tmp = std::make_unique<TempDir>();
  ASSERT_FALSE(m_tmp->Path().empty());
  m_windir = m_tmp->Path() + "/windows";
  m_drive_c = m_tmp->Path() + "/c";
  m_runtime = m_tmp->Path() + "/run";
  std::filesystem::create_directories(m_windir);
  std::filesystem::create_directories(m_drive_c + "/bitmaps");
  std::filesystem::create_directories(m_runtime);
  // The XDG base directory specification requires the runtime folder to be accessible by its owner
  // alone.
  chmod(m_runtime.c_str(), 0700);
}

// The client disconnects before its server stops. Resetting an empty pointer does nothing, so this
// also works after SetUp skipped or failed halfway.
void RealDisplay::TearDown() {
  m_x.reset();
  m_xvfb.reset();
  m_tmp.reset();
  m_lock.reset();
}

// The nullopt entries keep values from the developer's own session from reaching the child.
EnvChanges RealDisplay::Env() const {
  return EnvChanges{
      {"DISPLAY", m_xvfb->Display()},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"QT_QPA_PLATFORM", std::nullopt},
      {"PELMORA_BACKEND", std::nullopt},
      {"PELMORA_TIMER_LIMIT", std::nullopt},
      {"PELMORA_WINDIR", m_windir},
      {"PELMORA_DRIVES", "c=" + m_drive_c},
      {"XDG_RUNTIME_DIR", m_runtime},
      {"XDG_CONFIG_HOME", m_tmp->Path() + "/config"},
      {"XDG_DATA_HOME", m_tmp->Path() + "/data"},
  };
}

std::unique_ptr<Process> RealDisplay::Start(const std::string& exe, const std::vector<std::string>& args,
                                            const EnvChanges& extra) {
  EnvChanges env = Env();
  // Extra wins over the defaults: {"PELMORA_TIMER_LIMIT", "0"} replaces the unset entry.
  for (const auto& [k, v] : extra) env[k] = v;
  auto p = std::make_unique<Process>(exe, args, env);
  EXPECT_TRUE(p->Started()) << exe;
  return p;
}

void RealDisplay::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Tool(argv);
}

void RealDisplay::Tool(const std::vector<std::string>& argv) {
  ToolResult r = RunTool(argv, Env());
  // A failed ASSERT returns from this function only; the calling test records the failure and runs
  // on.
  ASSERT_TRUE(r.ended && r.exit_code == 0) << argv[0] << " failed: " << r.err;
}

std::optional<XWindow> RealDisplay::WaitForWindow(const std::string& name) {
  std::optional<XWindow> found;
  WaitFor([&] {
    found = m_x->FindMapped(name);
    return found.has_value();
  });
  return found;
}

std::optional<XWindow> RealDisplay::WaitForFullScreen() {
  std::optional<XWindow> found;
  WaitFor([&] {
    // There is no early exit, so the last match in the list is the one returned.
    for (const XWindow& w : m_x->MappedTopLevels())
      if (w.x == 0 && w.y == 0 && w.width == m_x->ScreenWidth() && w.height == m_x->ScreenHeight()) found = w;
    return found.has_value();
  });
  return found;
}

// For checks that something did not happen, where there is no condition to wait for.
void RealDisplay::Settle() {
  m_x->Sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool RealDisplay::ScreenIs(std::uint32_t rgb) { return AreaIs(0, 0, m_x->ScreenWidth(), m_x->ScreenHeight(), rgb); }

bool RealDisplay::AreaIs(int x, int y, int w, int h, std::uint32_t rgb) {
  for (std::uint32_t p : m_x->ReadScreen(x, y, w, h))
    if (p != rgb) return false;
  return true;
}

}  // namespace e2e
