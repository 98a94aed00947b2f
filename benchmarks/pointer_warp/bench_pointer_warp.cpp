// Cost of one desktop pointer warp, side by side: a moving hand (every warp to a new
// pixel, which waits for the server) and a still hand (every warp to the same pixel,
// which is only sent), in microseconds per warp and in shares of the 33 ms frame
// budget of a 30 fps sensor (the program warps once per frame while steering).
//
// Usage: bench_pointer_warp [warps per figure]
// Needs an X display; run it pinned, e.g. `taskset -c 2 scripts/lib/with-xvfb bench_pointer_warp`.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "DesktopPointer.h"

namespace {

constexpr double kFrameBudgetUs = 1e6 / 30.0;

// Microseconds per warp; `still` keeps every warp on one pixel, otherwise two alternate.
double microsPerWarp(long warps, bool still) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < warps; ++i) {
        const float x = still || i % 2 == 0 ? 300.0f : 301.0f;
        CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(x, 200.0f));
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / warps;
}

}  // namespace

int main(int argc, char** argv) {
    const long warps = argc > 1 ? std::atol(argv[1]) : 20000;
    DesktopPointerConnection connection;
    if (!connection.isOpen() || warps <= 0) return 1;
    std::printf("%ld warps per figure, best of 3 rounds, the two alternating\n", warps);
    double best[2] = {1e30, 1e30};
    for (int round = 0; round < 3; ++round)
        for (int still = 0; still < 2; ++still) {
            const double us = microsPerWarp(warps, still == 1);
            if (us < best[still]) best[still] = us;
        }
    const char* names[2] = {"moving hand (new pixel each warp)", "still hand (same pixel)"};
    for (int still = 0; still < 2; ++still)
        std::printf("%-36s %8.2f us per warp  %6.3f%% of the frame budget\n", names[still], best[still],
                    100.0 * best[still] / kFrameBudgetUs);
    return 0;
}
