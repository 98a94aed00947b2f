// Measures, in one run and per scene: rendering a 640x480 frame (depth only on one
// thread; depth, colour and ground truth on one and on all threads), the same frame
// written into an .oni through OpenNI's recorder, the recording's size per second,
// and heap allocations per rendered frame once running. Prints milliseconds per
// frame, the real-time factor against the 33.3 ms frame period and the speed-up of
// all threads over one. Run with OPEN_NI_INSTALL_PATH set to the build's
// data/openni for the recording figures; optional argument: frames per scene.
#include "AllocationCounter.h"
#include "OniRecorder.h"
#include "RandomScene.h"
#include "Renderer.h"

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Buffers {
    std::vector<uint16_t> depth = std::vector<uint16_t>(640 * 480);
    std::vector<uint8_t> rgb = std::vector<uint8_t>(640 * 480 * 3);
    scenes::TruthFrame truth;
};

// Milliseconds per frame over `frames` frames spread across the scene.
double timeRendering(scenes::Renderer& r, Buffers& b, int frames, bool full) {
    const int stride = std::max(1, r.frameCount() / frames);
    const auto start = Clock::now();
    int done = 0;
    for (int i = 0; i < r.frameCount() && done < frames; i += stride, ++done)
        r.renderFrame(i, b.depth.data(), full ? b.rgb.data() : nullptr, full ? &b.truth : nullptr);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / done;
}

// Cores the process may run on (taskset pins it to fewer than the machine has).
int coresAllowed() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // Named scene files, and "random" for a scene drawn by the random mode (seed 1001).
    const char* names[] = {"scenes/walk_in_point", "scenes/three_people", "scenes/crowd", "scenes/desk_pointing",
                           "demo", "random"};
    const bool canRecord = std::getenv("OPEN_NI_INSTALL_PATH") != nullptr;
    // Pinned to one core, all threads run on that one: no column of their own.
    const bool oneCore = coresAllowed() == 1;
    if (oneCore)
        std::printf("scene            persons | depth 1T  full 1T | realtime 1T | record 1T  MB/s | allocs/frame\n");
    else
        std::printf("scene            persons | depth 1T  full 1T  full NT (x)  | realtime NT | record NT  MB/s | allocs/frame\n");
    for (const char* name : names) {
        scenes::Scene scene;
        std::string error;
        const bool loaded = std::string(name) == "random"
                                ? scenes::parseScene(scenes::randomSceneText(1001), "random_1001", &scene, &error)
                                : scenes::loadSceneFile(std::string(SCENES_SOURCE_DIR) + "/" + name + ".scene", &scene, &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        Buffers b;
        scenes::Renderer one(scene, 1), all(scene, oneCore ? 1 : 0);
        one.renderFrame(0, b.depth.data(), b.rgb.data(), &b.truth);
        all.renderFrame(0, b.depth.data(), b.rgb.data(), &b.truth);
        const double depthOne = timeRendering(one, b, frames, false);
        const double fullOne = timeRendering(one, b, frames, true);
        const long before = hp::allocationCount();
        const double fullAll = timeRendering(all, b, frames, true);
        const double allocsPerFrame = double(hp::allocationCount() - before) / frames;

        double recordMs = 0, mbPerSecond = 0;
        if (canRecord) {
            const std::string path = "/tmp/bench_scenes_" + std::to_string(getpid()) + ".oni";
            auto recorder = scenes::OniRecorder::open(path, scenes::OniRecorder::Options{}, &error);
            if (!recorder) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const int n = std::min(frames, all.frameCount());
            const auto start = Clock::now();
            for (int i = 0; i < n; ++i) {
                all.renderFrame(i, b.depth.data(), b.rgb.data(), &b.truth);
                recorder->writeFrame(b.depth.data(), b.rgb.data(), &error);
            }
            recorder->close(&error);
            recordMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
            struct stat st {};
            stat(path.c_str(), &st);
            mbPerSecond = double(st.st_size) / n * scenes::kFramesPerSecond / 1e6;
            std::remove(path.c_str());
        }
        if (oneCore)
            std::printf("%-16s %7zu | %7.2f  %7.2f | %10.1f  | %8.2f  %5.1f | %.1f\n", scene.name.c_str(),
                        scene.persons.size(), depthOne, fullOne, 1000.0 / 30 / fullAll, recordMs, mbPerSecond,
                        allocsPerFrame);
        else
            std::printf("%-16s %7zu | %7.2f  %7.2f  %6.2f (%.1f) | %10.1f  | %8.2f  %5.1f | %.1f\n",
                        scene.name.c_str(), scene.persons.size(), depthOne, fullOne, fullAll, fullOne / fullAll,
                        1000.0 / 30 / fullAll, recordMs, mbPerSecond, allocsPerFrame);
    }
    if (oneCore)
        std::printf("(ms per frame on the one core allowed; realtime = 33.3 ms / full 1T; record = render + encode)\n");
    else
        std::printf("(ms per frame; 1T one thread, NT %d threads; realtime = 33.3 ms / full NT; record = render + encode)\n",
                    scenes::WorkerPool(0).threadCount());
    return 0;
}
