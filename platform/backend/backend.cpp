/*
 * Holds the process's one display backend in a function-local static: Install destroys the one it
 * replaces, Uninstall hands ownership back, and Current aborts when the slot is empty.
 */
#include "platform/backend/backend.h"

#include <cstdio>
#include <cstdlib>

namespace backend {

namespace {
std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> current;
  return current;
}
}  // namespace

Backend& Current() {
  if (!Slot()) {
    std::fputs("no display backend installed\n", stderr);
    std::abort();
  }
  return *Slot();
}

bool Installed() { return Slot() != nullptr; }

void Install(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

std::unique_ptr<Backend> Uninstall() { return std::move(Slot()); }

}  // namespace backend
