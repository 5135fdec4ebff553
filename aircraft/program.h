#pragma once
// The QUINTARE program: its per-program values and forms.
#include "frame/program.h"
#include "frame/speed_dialog.h"

namespace quintare {

// The configuration form variable (the saver's is SaveForm).
extern frame::Tconfig* config;

const frame::Program& TheProgram();

}  // namespace quintare
