#pragma once
// The TORVEKA program: its per-program values and forms.
#include "frame/program.h"

namespace torveka {

const frame::Program& TheProgram();

}  // namespace torveka
