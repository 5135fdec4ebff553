/*
 * Supplies the values and form creators that the shared start-up reads.
 */
#include "logo/program.h"

#include "logo/saveunit.h"

namespace mordavel {

frame::Tconfig* config = nullptr;

const frame::Program& TheProgram() {
  // Built once, at the first call; the creators keep references to the form variables.
  static const frame::Program program{
      .title = "Ferrowyn",
      .key_prefix = "Ferrowyn",
      .lock_name = "MORDAVEL",
      .speed_title = {"Ferrowyn's", 124},
      .create_config = frame::CreateInto(config),
      .create_saver = frame::CreateInto(SaveForm),
  };
  return program;
}

}  // namespace mordavel
