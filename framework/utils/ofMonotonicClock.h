#pragma once
// The platform's monotonic clock: never stepped by a change of the wall clock.
#include <cstdint>

// Milliseconds from an unspecified start, in 64 bits (no wrap in practice).
int64_t ofMonotonicMillis();
