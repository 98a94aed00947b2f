// The real program on the demo recording under an X server of its own, as a
// user runs it: launch to the first drawn frame, buffer swaps per second beside
// the depth stream's frame rate, and the CPU the whole process takes (all its
// threads, in shares of one core). Run it pinned, e.g. `taskset -c 2 bench_program`:
// the program inherits the pinning, so the share is of that one core.
//
// Usage: bench_program [runs] [seconds per run] [program ...]
// With several programs (e.g. an earlier build's beside this one's) their runs
// alternate, so that every program meets the same machine load.
#include <XnCppWrapper.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "PrivateDisplay.h"

namespace {

struct Run {
    double firstFrame = 0, swapsPerSecond = 0, cpuShare = 0;
};

// Frames per second of the recording's depth stream, from its first and last timestamps.
double recordedDepthRate(const std::string& oni) {
    xn::Context context;
    xn::Player player;
    if (context.Init() != XN_STATUS_OK || context.OpenFileRecording(oni.c_str(), player) != XN_STATUS_OK) return 0;
    player.SetRepeat(FALSE);
    xn::DepthGenerator depth;
    XnUInt32 frames = 0;
    if (context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth) != XN_STATUS_OK ||
        player.GetNumFrames(depth.GetName(), frames) != XN_STATUS_OK || frames < 2)
        return 0;
    context.WaitOneUpdateAll(depth);
    const XnUInt64 first = depth.GetTimestamp();
    player.SeekToFrame(depth.GetName(), static_cast<XnInt32>(frames), XN_PLAYER_SEEK_SET);
    context.WaitOneUpdateAll(depth);
    const XnUInt64 last = depth.GetTimestamp();
    context.Release();
    return last > first ? (frames - 1) * 1e6 / static_cast<double>(last - first) : 0;
}

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool runOnce(const char* program, double seconds, Run& run) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        setenv("LD_PRELOAD", HP_SWAP_METER, 1);
        setenv("HP_METER_FD", std::to_string(pipeFds[1]).c_str(), 1);
        setenv("HP_METER_SECONDS", std::to_string(seconds).c_str(), 1);
        setenv("HP_METER_LAUNCH_NS", std::to_string(monotonicNs()).c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string line;
    pollfd fd = {pipeFds[0], POLLIN, 0};
    char c = 0;
    const int timeoutMs = static_cast<int>((seconds + 20) * 1000);
    while (poll(&fd, 1, timeoutMs) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipeFds[0]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::sscanf(line.c_str(), "%lf %lf %lf", &run.firstFrame, &run.swapsPerSecond, &run.cpuShare) == 3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    const double depthRate = recordedDepthRate(HP_DEMO_RECORDING);
    if (depthRate <= 0 || seconds <= 0) {
        std::fprintf(stderr, "usage: bench_program [runs] [seconds > 0]; no depth stream in %s\n", HP_DEMO_RECORDING);
        return 2;
    }
    if (hp::usePrivateDisplay().empty()) return 1;
    std::vector<const char*> programs(argv + std::min(argc, 3), argv + argc);
    if (programs.empty()) programs.push_back(HP_PROGRAM);

    std::printf("the program on %s, %d runs of %.1f s each (CPU: all threads, in shares of one core)\n",
                HP_DEMO_RECORDING, runs, seconds);
    struct Figures {
        std::vector<double> first, swaps, cpu;
    };
    std::vector<Figures> figures(programs.size());
    for (int r = 0; r < runs; ++r) {
        for (size_t p = 0; p < programs.size(); ++p) {
            Run run;
            if (!runOnce(programs[p], seconds, run)) {
                std::fprintf(stderr, "%s, run %d: the program reported no figures\n", programs[p], r + 1);
                return 1;
            }
            figures[p].first.push_back(run.firstFrame);
            figures[p].swaps.push_back(run.swapsPerSecond);
            figures[p].cpu.push_back(run.cpuShare);
        }
    }
    std::printf("%-58s %16s %9s %10s %10s\n", "program (medians)", "first frame (s)", "swaps/s", "depth fps",
                "CPU share");
    for (size_t p = 0; p < programs.size(); ++p)
        std::printf("%-58s %16.3f %9.2f %10.2f %9.1f%%\n", programs[p], median(figures[p].first),
                    median(figures[p].swaps), depthRate, 100 * median(figures[p].cpu));
    return 0;
}
