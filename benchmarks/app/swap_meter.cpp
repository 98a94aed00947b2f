// Loaded into the real program with LD_PRELOAD by bench_program: counts the
// buffer swaps the program makes and the CPU time of the whole process (every
// thread) over a window of its run, and writes one line of figures to the file
// descriptor in HP_METER_FD:
//   "<launch to first swap, s> <swaps per second> <CPU seconds per second>"
// The window opens HP_METER_WARMUP seconds after the first swap and lasts
// HP_METER_SECONDS. Launch is HP_METER_LAUNCH_NS on CLOCK_MONOTONIC.
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using SwapBuffers = void (*)(Display*, GLXDrawable);

double envSeconds(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Meter {
    double launch = envSeconds("HP_METER_LAUNCH_NS", 0) * 1e-9;
    double warmUp = envSeconds("HP_METER_WARMUP", 1);
    double window = envSeconds("HP_METER_SECONDS", 5);
    int fd = static_cast<int>(envSeconds("HP_METER_FD", -1));
    double firstSwap = -1, windowStart = -1, cpuAtStart = 0;
    long swapsInWindow = 0;
    bool reported = false;

    void onSwap() {
        if (reported) return;
        const double now = seconds(CLOCK_MONOTONIC);
        if (firstSwap < 0) firstSwap = now;
        if (windowStart < 0) {
            if (now - firstSwap < warmUp) return;
            windowStart = now;
            cpuAtStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
            return;
        }
        ++swapsInWindow;
        const double elapsed = now - windowStart;
        if (elapsed < window) return;
        const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuAtStart;
        char line[128];
        const int n = std::snprintf(line, sizeof(line), "%.4f %.3f %.4f\n", firstSwap - launch,
                                    swapsInWindow / elapsed, cpu / elapsed);
        if (fd >= 0 && write(fd, line, static_cast<size_t>(n)) != n) std::perror("swap meter");
        reported = true;
    }
};

Meter meter;

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    meter.onSwap();
}
