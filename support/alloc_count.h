#pragma once
// Counts calls of the global operator new, so that a benchmark or a test
// can show that a tick allocates nothing, and the bytes they hold, so that
// one can bound the memory an operation needs. Link alloc_count.cpp into
// the program that counts.
#include <cstddef>

namespace alloc {
std::size_t Allocations();
// Bytes held by operator new now, and the most held since the last reset.
std::size_t LiveBytes();
std::size_t PeakBytes();
void ResetPeak();
}  // namespace alloc
