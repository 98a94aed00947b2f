#pragma once
// Counts the heap allocations of the whole process, for tests and benchmarks that
// show a hot path allocates nothing. Linking this replaces the global operator new
// and delete; an executable's replacement takes precedence over every library's, so
// allocations inside OpenNI modules and other shared libraries count too.

namespace hp {

long allocationCount();

}  // namespace hp
