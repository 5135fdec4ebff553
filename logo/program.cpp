/*
 * Builds the one description the frame runs this program from: three texts and two callbacks, one
 * creating the configuration form and one the saver form.
 */
#include "logo/program.h"

#include "logo/saveunit.h"

namespace mordavel {

frame::Tconfig* config = nullptr;

const frame::Program& TheProgram() {
  static const frame::Program program{
      "Ferrowyn",
      "Ferrowyn",
      "MORDAVEL",
      [](vcl::TApplication& app) -> vcl::TForm* {
        app.CreateForm(config, "Ferrowyn", "Ferrowyn's");
        return config;
      },
      [](vcl::TApplication& app) -> frame::TSaverForm* {
        app.CreateForm(SaveForm);
        return SaveForm;
      },
  };
  return program;
}

}  // namespace mordavel
