/*
 * Builds the one description the frame runs this program from: three texts and two callbacks that
 * create the configuration form and the saver form.
 */
#include "picture/program.h"

#include "picture/saveunit.h"

namespace torveka {

const frame::Program& TheProgram() {
  static const frame::Program program{
      "Corvalen",
      "Corvalen",
      "TORVEKA",
      [](vcl::TApplication& app) -> vcl::TForm* {
        app.CreateForm(config);
        return config;
      },
      [](vcl::TApplication& app) -> frame::TSaverForm* {
        app.CreateForm(SaveForm);
        return SaveForm;
      },
  };
  return program;
}

}  // namespace torveka
