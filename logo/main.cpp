/*
 * Runs the frame with this program's description and returns its result.
 */
#include "frame/program.h"
#include "logo/program.h"

int main(int argc, char** argv) { return frame::Run(mordavel::TheProgram(), argc, argv); }
