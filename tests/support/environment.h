#pragma once
// Test surroundings: a temporary folder that holds the Windows directory
// and the drive table, and a headless backend with an application object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/vcl/forms.h"
#include "support/tempdir.h"

namespace testenv {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A Windows directory and a drive c: in a fresh temporary folder, a
// headless screen and an application object, for one test.
class Environment {
 public:
  explicit Environment(int width = 640, int height = 480, const char* exe = "TORVEKA") {
    // The backend is one per process: a second environment would pull it
    // from under the first.
    if (backend::Installed()) throw std::logic_error("one test environment at a time");
    m_windir = m_root.Path() / "windows";
    m_c = m_root.Path() / "c";
    std::filesystem::create_directories(m_windir);
    std::filesystem::create_directories(m_c);
    setenv("PELMORA_WINDIR", m_windir.c_str(), 1);
    setenv("PELMORA_DRIVES", ("c=" + m_c.string()).c_str(), 1);
    auto b = std::make_unique<backend::HeadlessBackend>(width, height);
    m_backend = b.get();
    backend::Install(std::move(b));
    m_app = std::make_unique<vcl::TApplication>(exe);
  }
  ~Environment() {
    m_app.reset();
    backend::Uninstall();
    unsetenv("PELMORA_WINDIR");
    unsetenv("PELMORA_DRIVES");
  }
  backend::HeadlessBackend& Backend() { return *m_backend; }
  vcl::TApplication& App() { return *m_app; }
  const std::filesystem::path& WinDir() const { return m_windir; }
  const std::filesystem::path& DriveC() const { return m_c; }
  std::filesystem::path Ini() const { return m_windir / "PELMORA.Ini"; }
  std::string IniText() const { return ReadFile(Ini()); }
  void SetIni(const std::string& text) { WriteFile(Ini(), text); }

 private:
  TempDir m_root;
  std::filesystem::path m_windir, m_c;
  backend::HeadlessBackend* m_backend = nullptr;
  std::unique_ptr<vcl::TApplication> m_app;
};

}  // namespace testenv
