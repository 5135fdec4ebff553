#pragma once
// The picture dialog on a headless screen, with a Windows directory and a
// drive c: in a fresh temporary folder, and the working folder put back
// afterwards (the folder list changes it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/cfgunit.h"
#include "platform/win/profile.h"
#include "support/environment.h"

namespace cfgtest {

namespace fs = std::filesystem;

inline std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

class ConfigEnv {
 public:
  ConfigEnv() : m_saved_cwd(Cwd()), m_env(std::make_unique<testenv::Environment>()) {
    // Configuration mode captions the boxes with the program's title.
    m_env->App().SetTitle("Corvalen");
    // The working folder lies on no drive, so the program's current folder
    // is the root of c:.
    if (chdir(m_outside.Path().c_str()) != 0) ADD_FAILURE() << "cannot leave the working folder";
  }
  ~ConfigEnv() {
    if (std::filesystem::exists(m_env->Ini())) chmod(m_env->Ini().c_str(), 0644);
    torveka::config = nullptr;
    m_env.reset();
    if (chdir(m_saved_cwd.c_str()) != 0) ADD_FAILURE() << "cannot restore the working folder";
  }

  testenv::Environment& Env() { return *m_env; }
  fs::path C() const { return m_env->DriveC(); }
  // Makes a folder on drive c: (a path relative to its root).
  fs::path Folder(const std::string& rel) {
    fs::path p = C() / rel;
    fs::create_directories(p);
    return p;
  }
  void EnterFolder(const std::string& rel) {
    if (chdir(Folder(rel).c_str()) != 0) ADD_FAILURE() << "cannot enter " << rel;
  }
  void SetIni(const std::string& text) { m_env->SetIni(text); }
  void ReadOnlyIni() { chmod(m_env->Ini().c_str(), 0444); }
  void WritableIni() { chmod(m_env->Ini().c_str(), 0644); }

  // Creates the dialog and shows it, which loads it once.
  torveka::Tconfig& Open() {
    m_env->App().CreateForm(torveka::config);
    torveka::config->Show();
    return *torveka::config;
  }
  torveka::Tconfig& Dialog() { return *torveka::config; }

  // The stored text of a key of the programs' section, nullopt if missing.
  std::optional<std::string> Key(const std::string& key) const {
    return win::GetPrivateProfileString("Screen Saver", key, "PELMORA.Ini");
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : m_env->Backend().Boxes()) {
      EXPECT_EQ(b.caption, "Corvalen");
      EXPECT_EQ(b.icon, backend::BoxIcon::Stop);
      texts.push_back(b.text);
    }
    return texts;
  }
  void ClearBoxes() { m_env->Backend().ClearBoxes(); }

 private:
  std::string m_saved_cwd;
  testenv::TempDir m_outside;
  std::unique_ptr<testenv::Environment> m_env;
};

}  // namespace cfgtest
