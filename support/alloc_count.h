#pragma once
// Counts calls of the global operator new, so that a benchmark or a test
// can show that a tick allocates nothing. Link alloc_count.cpp into the
// program that counts.
#include <cstddef>

namespace alloc {
std::size_t Allocations();
}  // namespace alloc
