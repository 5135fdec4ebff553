/*
 * Runs frame::SaverMain on a headless backend and checks where each argument text leads: to the
 * settings dialog, to the saver and its message loop, or straight to the end. Start builds a new
 * environment and program row per run, and its backend scripts note in an Outcome what was
 * reached. Two further tests cover what the dispatch relies on, the default title and the joining
 * of the arguments.
 */
#include <gtest/gtest.h>

#include "frame/probe_saver.h"
#include "frame/program.h"
#include "frame/speed_dialog.h"
#include "support/environment.h"

namespace {

using testenv::Environment;
using testenv::ProbeSaver;

// The defaults describe a run that reached nothing; -1 cannot pass for the expected exit code of
// 0.
struct Outcome {
  bool dialog_shown = false;
  bool saver_made = false;
  bool ani_mode = false;
  bool loop_ran = false;
  std::string title;
  int code = -1;
};

Outcome Start(const std::string& args, bool previous_instance) {
  Environment env(640, 480, "TORVEKA");
  Outcome run;
  frame::Tconfig* config = nullptr;
  ProbeSaver* saver = nullptr;
  frame::Program program{
      "Corvalen", "Corvalen", "TORVEKA", {"Corvalen", 124},
      [&](vcl::TApplication& app, const frame::Program& row) -> vcl::TForm* {
        app.CreateForm(config, row);
        return config;
      },
      [&](vcl::TApplication& app, const frame::Program&) -> frame::TSaverForm* {
        app.CreateForm(saver);
        run.saver_made = true;
        return saver;
      }};
  // Nobody can close a modal form here, so the script does. Comparing addresses proves that the
  // form is the one the first factory made.
  env.Backend().modal_script = [&](backend::HeadlessBackend&, vcl::TForm& f) {
    run.dialog_shown = &f == config;
    f.NativeClose();
  };
  // Reads through saver, so the second factory must have filled it before the loop starts.
  env.Backend().loop_script = [&](backend::HeadlessBackend&) {
    run.loop_ran = true;
    run.ani_mode = saver->AniMode;
    EXPECT_EQ(saver->activations, 1);  // before the loop's first message
  };
  frame::StartInfo start{args, "TORVEKA", previous_instance};
  run.code = frame::SaverMain(program, start);
  run.title = env.App().Title();
  return run;
}

struct DispatchCase {
  const char* args;
  bool previous;
  bool dialog, saver, ani;
  const char* title;
};

TEST(SaverMain, DispatchOnTheWholeArgumentText) {
  // The match is exact: a blank before or after, or another case, gives the plain saver. A
  // previous instance stops the saver with code 0 but not the dialog.
  const DispatchCase cases[] = {
      {"", false, false, true, false, "Torveka"},
      {"/wenlor", false, true, false, false, "Corvalen"},
      {"/wenlor", true, true, false, false, "Corvalen"},
      {" /wenlor", false, false, true, false, "Torveka"},
      {"/wenlor ", false, false, true, false, "Torveka"},
      {"/wenlor x", false, false, true, false, "Torveka"},
      {"/Wenlor", false, false, true, false, "Torveka"},
      {"/ani", false, false, true, true, "Torveka"},
      {"/ani ", false, false, true, false, "Torveka"},
      {"/ANI", false, false, true, false, "Torveka"},
      {"-ani", false, false, true, false, "Torveka"},
      {"/ani", true, false, false, false, "Torveka"},
      {"", true, false, false, false, "Torveka"},
  };
  for (const auto& c : cases) {
    Outcome r = Start(c.args, c.previous);
    EXPECT_EQ(r.code, 0) << '"' << c.args << '"';
    EXPECT_EQ(r.dialog_shown, c.dialog) << '"' << c.args << '"';
    EXPECT_EQ(r.saver_made, c.saver) << '"' << c.args << '"';
    EXPECT_EQ(r.loop_ran, c.saver) << '"' << c.args << '"';
    EXPECT_EQ(r.ani_mode, c.ani) << '"' << c.args << '"';
    EXPECT_EQ(r.title, c.title) << '"' << c.args << '"';
  }
}

TEST(SaverMain, DefaultTitleFromTheProgramFile) {
  // The folder is dropped, the name ends at the first dot, and the letters after the first become
  // small: "aBC.d.e" gives "abc".
  const std::pair<const char*, const char*> cases[] = {
      {"TORVEKA", "Torveka"}, {"QUINTARE", "Quintare"}, {"MORDAVEL.EXE", "Mordavel"},
      {"/usr/bin/MORDAVEL", "Mordavel"}, {"aBC.d.e", "abc"}, {"", ""}};
  for (auto [exe, title] : cases) {
    backend::Install(std::make_unique<backend::HeadlessBackend>());
    {
      vcl::TApplication app(exe);
      EXPECT_EQ(app.Title(), title) << exe;
    }
    backend::Uninstall();
  }
}

TEST(SaverMain, ArgumentsJoinedWithSingleBlanks) {
  const char* argv1[] = {"TORVEKA", "/wenlor", nullptr};
  EXPECT_EQ(frame::ReadStartInfo(2, const_cast<char**>(argv1)).argument_text, "/wenlor");
  // An empty argument still brings its blank, and "/ani " no longer selects the ani mode.
  const char* argv2[] = {"TORVEKA", "/ani", "", nullptr};
  EXPECT_EQ(frame::ReadStartInfo(3, const_cast<char**>(argv2)).argument_text, "/ani ");
  const char* argv3[] = {"TORVEKA", nullptr};
  EXPECT_EQ(frame::ReadStartInfo(1, const_cast<char**>(argv3)).argument_text, "");
}

}  // namespace
