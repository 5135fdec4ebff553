#pragma once
// Counts calls of the global operator new, so that a benchmark can show
// that its timed loop allocates nothing.
#include <cstddef>

namespace bench {
std::size_t Allocations();
}  // namespace bench
