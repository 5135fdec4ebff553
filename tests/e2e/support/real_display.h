#pragma once
// The fixture of the real-display tests: a private Xvfb, a temporary
// Windows directory and drive table, and the built programs run on them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "x_client.h"
#include "xvfb.h"

namespace e2e {

struct ProgramInfo {
  const char* exe;         // the built executable
  const char* key_prefix;  // of its settings keys
  const char* title;       // its default (saver-mode) title
};

inline void PrintTo(const ProgramInfo& p, std::ostream* os) { *os << p.title; }

const ProgramInfo& Torveka();
const ProgramInfo& Quintare();
const ProgramInfo& Mordavel();
const std::vector<ProgramInfo>& AllPrograms();

class RealDisplay : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The server's screen: "WIDTHxHEIGHTxDEPTH".
  virtual std::string ScreenSpec() const { return "640x480x24"; }
  // Further arguments of the server.
  virtual std::vector<std::string> ServerArgs() const { return {}; }

  // The environment of a program run: this display, the temporary folders.
  EnvChanges Env() const;
  std::unique_ptr<Process> Start(const std::string& exe, const std::vector<std::string>& args = {},
                                 const EnvChanges& extra = {});
  // Runs xdotool on this display; fails the test when it fails.
  void Xdotool(const std::vector<std::string>& args);

  std::string IniPath() const { return m_windir + "/PELMORA.Ini"; }
  void WriteIni(const std::string& text) const { WriteFile(IniPath(), text); }
  std::string Ini() const { return ReadFile(IniPath()); }

  // Waits for a mapped window named so; nullopt after the limit.
  std::optional<XWindow> WaitForWindow(const std::string& name);
  // Waits for a mapped window covering the whole screen.
  std::optional<XWindow> WaitForFullScreen();
  // Lets the program take what the server sent it: a round trip through
  // the server, then a short pause for the program's own loop.
  void Settle();
  // True when every pixel of the screen (or of a part) is rgb.
  bool ScreenIs(std::uint32_t rgb);
  bool AreaIs(int x, int y, int w, int h, std::uint32_t rgb);
  // Runs an X tool on this display; fails the test when it fails.
  void Tool(const std::vector<std::string>& argv);

  XClient& X() { return *m_x; }
  Xvfb& Server() { return *m_xvfb; }

  std::unique_ptr<SerialLock> m_lock;
  std::unique_ptr<Xvfb> m_xvfb;
  std::unique_ptr<XClient> m_x;
  std::unique_ptr<TempDir> m_tmp;
  std::string m_windir, m_drive_c, m_runtime;
};

}  // namespace e2e
