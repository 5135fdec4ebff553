#pragma once
// SIGTERM, SIGINT and SIGHUP as bytes on a pipe, so that the loop can take
// the normal close path instead of dying inside a handler.
namespace backend::qt {

// Installs the handlers once; returns the pipe's read end (non-blocking),
// or -1 when no pipe could be made.
int InstallCloseSignals();
// Empties the pipe; true when a signal had arrived.
bool DrainCloseSignals(int fd);

}  // namespace backend::qt
