/*
 * Passes this program's description and the command line to the shared frame and returns its
 * result.
 */
#include "frame/program.h"
#include "aircraft/program.h"

int main(int argc, char** argv) { return frame::Run(quintare::TheProgram(), argc, argv); }
