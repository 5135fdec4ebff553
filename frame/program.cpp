/*
 * Turns the command line into a start-up record, then uses it to choose between the configuration
 * dialog and the running saver. Between the two steps the caller fills in previous_instance.
 */
#include "frame/program.h"

#include <unistd.h>

#include <climits>

#include "frame/saveform.h"

namespace frame {

StartInfo ReadStartInfo(int argc, char** argv) {
  StartInfo info;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) info.argument_text += ' ';
    info.argument_text += argv[i];
  }
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the name; argv[0] serves
  // when the link cannot be read.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) info.exe_name.assign(buf, std::size_t(n));
  else if (argc > 0 && argv[0]) info.exe_name = argv[0];
  if (auto slash = info.exe_name.find_last_of('/'); slash != std::string::npos)
    info.exe_name = info.exe_name.substr(slash + 1);
  return info;
}

int SaverMain(const Program& program, const StartInfo& start) {
  // Tested before previous_instance, so the dialog opens even while an earlier instance runs.
  if (start.argument_text == "/wenlor") {
    vcl::Application->SetTitle(program.title);
    vcl::TForm* config = program.create_config(*vcl::Application, program);
    config->ShowModal();
    return 0;
  }
  if (start.previous_instance) return 0;
  TSaverForm* form = program.create_saver(*vcl::Application, program);
  form->AniMode = start.argument_text == "/ani";
  vcl::Application->Run();
  return 0;
}

}  // namespace frame
