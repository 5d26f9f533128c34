#pragma once
// Counts calls of the global operator new in the benchmark binary, so that a benchmark
// can report how many allocations one iteration makes.

#include <cstddef>

namespace bench {

size_t AllocationCount();

}  // namespace bench
