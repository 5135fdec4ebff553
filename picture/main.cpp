/*
 * Runs the frame with this program's description and returns its result.
 */
#include "frame/program.h"
#include "picture/program.h"

int main(int argc, char** argv) { return frame::Run(torveka::TheProgram(), argc, argv); }
