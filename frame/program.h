#pragma once
// What differs between the three programs, and the shared start-up.
#include <functional>
#include <string>

#include "platform/vcl/forms.h"

namespace frame {

class TSaverForm;

inline constexpr const char* kIniName = "PELMORA.Ini";
inline constexpr const char* kSection = "Screen Saver";

struct Program {
  const char* title;       // set in configuration mode
  const char* key_prefix;  // of the settings keys
  const char* lock_name;   // the earlier-instance lock: the program's name
  // Creates the configuration form into the application's form variable.
  std::function<vcl::TForm*(vcl::TApplication&)> create_config;
  // Creates the saver form.
  std::function<TSaverForm*(vcl::TApplication&)> create_saver;
};

// The start-up's record of what the platform handed over.
struct StartInfo {
  std::string argument_text;  // argv[1..] joined with single blanks
  std::string exe_name;       // the program file's own name
  bool previous_instance = false;
};

// Joins the arguments as the command tail; reads the running file's name.
StartInfo ReadStartInfo(int argc, char** argv);

// Mode dispatch on an installed backend and a made application; returns
// the exit code.
int SaverMain(const Program& program, const StartInfo& start);

// Installs a backend; false, after a one-line message on standard error,
// when the platform cannot start.
using StartPlatform = bool (*)(int& argc, char** argv);

// The whole program: starts the platform (exit 255 when it cannot), takes
// the earlier-instance lock, runs SaverMain. "Application Error" and exit
// 1 when a form cannot be created.
int Run(const Program& program, StartPlatform start, int argc, char** argv);

}  // namespace frame
