/*
 * Holds the picture saver's single program description: its names and the factories for its two
 * forms.
 */
#include "picture/program.h"

#include "picture/cfgunit.h"
#include "picture/saveunit.h"

namespace torveka {

const frame::Program& TheProgram() {
  // Built on the first call, because kPrefix in settings.h calls this during static
  // initialisation.
  static const frame::Program program{
      .title = "Corvalen",
      .key_prefix = "Corvalen",
      .lock_name = "TORVEKA",
      .create_config = frame::CreateInto(config),
      .create_saver = frame::CreateInto(SaveForm),
  };
  return program;
}

}  // namespace torveka
