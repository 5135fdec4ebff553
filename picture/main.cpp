/*
 * Passes the picture saver's program and the backend installer to the frame's Run, whose result
 * becomes the exit status.
 */
#include "picture/program.h"
#include "frame/program.h"
#include "platform/backend/select.h"

int main(int argc, char** argv) {
  return frame::Run(torveka::TheProgram(), backend::InstallFromEnvironment, argc, argv);
}
