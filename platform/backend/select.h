#pragma once
// Chooses and installs the backend at start: headless when
// PELMORA_BACKEND=headless, else the real display. False (with a one-line
// message on standard error) when the platform cannot start.
namespace backend {
bool InstallFromEnvironment(int& argc, char** argv);
}
