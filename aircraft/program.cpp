/*
 * Holds the program's description, built once on the first call, whose two callbacks create the
 * configuration form or the saver form.
 */
#include "aircraft/program.h"

#include "aircraft/saveunit.h"

namespace quintare {

frame::Tconfig* config = nullptr;

const frame::Program& TheProgram() {
  static const frame::Program program{
      "Ambrevin",
      "Vessaro",
      "QUINTARE",
      [](vcl::TApplication& app) -> vcl::TForm* {
        app.CreateForm(config, "Vessaro", "Ambrevin");
        // Read only after CreateForm has run, since the variable starts as null.
        return config;
      },
      [](vcl::TApplication& app) -> frame::TSaverForm* {
        app.CreateForm(SaveForm);
        return SaveForm;
      },
  };
  return program;
}

}  // namespace quintare
