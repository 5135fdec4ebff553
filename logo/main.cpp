/*
 * Runs the shared start-up with this program's own row of values.
 */
#include "logo/program.h"
#include "frame/program.h"
#include "platform/backend/select.h"

int main(int argc, char** argv) {
  return frame::Run(mordavel::TheProgram(), backend::InstallFromEnvironment, argc, argv);
}
