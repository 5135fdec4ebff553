/*
 * Builds, on the first call, the one record the frame runs from; TSaveForm::FormActivate also
 * takes its key_prefix for the animation interval.
 */
#include "aircraft/program.h"

#include "aircraft/saveunit.h"

namespace quintare {

frame::Tconfig* config = nullptr;

const frame::Program& TheProgram() {
  static const frame::Program program{
      .title = "Ambrevin",
      .key_prefix = "Vessaro",
      .lock_name = "QUINTARE",
      .speed_title = {"Ambrevin", 112},
      .create_config = frame::CreateInto(config),
      .create_saver = frame::CreateInto(SaveForm),
  };
  return program;
}

}  // namespace quintare
