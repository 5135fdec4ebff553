/*
 * Hands the aircraft program's record to the shared frame and returns its result.
 */
#include "aircraft/program.h"
#include "frame/program.h"
#include "platform/backend/select.h"

int main(int argc, char** argv) {
  return frame::Run(quintare::TheProgram(), backend::InstallFromEnvironment, argc, argv);
}
