#pragma once
// Counts heap allocations made anywhere in the process (the module included: the
// executable's operator new takes precedence over the libraries').
#include <cstdint>

namespace bench {

uint64_t allocationCount();

}  // namespace bench
