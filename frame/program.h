#pragma once
// What differs between the three programs, and the shared start-up.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/vcl/forms.h"

namespace frame {

class TSaverForm;

inline constexpr const char* kIniName = "PELMORA.Ini";
inline constexpr const char* kSection = "Screen Saver";

// The speed-only dialog's title label: its caption and its stored width,
// which keeps it centred on the panel.
struct SpeedTitle {
  const char* caption = nullptr;
  int width = 0;
};

// The table of per-program values; every use reads them from here.
struct Program {
  const char* title = nullptr;       // set in configuration mode
  const char* key_prefix = nullptr;  // of the settings keys
  const char* lock_name = nullptr;   // the earlier-instance lock: the program's name
  SpeedTitle speed_title{};          // the sprite programs' speed-only dialog
  // Create the configuration form and the saver form into the program's
  // form variables; a form built from the table is handed this row.
  std::function<vcl::TForm*(vcl::TApplication&, const Program&)> create_config{};
  std::function<TSaverForm*(vcl::TApplication&, const Program&)> create_saver{};
};

// A creator for the table: makes a Form into its program-wide variable,
// handing it the program's row when it is built from one.
template <class Form>
auto CreateInto(Form*& variable) {
  return [&variable](vcl::TApplication& app, const Program& program) {
    if constexpr (std::is_constructible_v<Form, vcl::TComponent*, const Program&>)
      app.CreateForm(variable, program);
    else
      app.CreateForm(variable);
    return variable;
  };
}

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
