#pragma once
// The MORDAVEL program: its per-program values and forms.
#include "frame/program.h"
#include "frame/speed_dialog.h"

namespace mordavel {

// The configuration form variable (the saver's is SaveForm).
extern frame::Tconfig* config;

const frame::Program& TheProgram();

}  // namespace mordavel
