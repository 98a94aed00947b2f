// Measures, in one run, the colouring of 640x480 depth frames recorded in the
// demo (30 frames spread over it, taken in turn) in every mode (one table
// lookup per pixel), the same colouring computed per pixel from the mode's
// arithmetic, and a plain copy of the 1228800 output bytes. Prints
// milliseconds per frame and each figure's ratio to the copy.
// Usage: bench_depth_colouring [recording.oni]
#include "ofxDepthColorTable.h"
#include "ofxRainbowPallet.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <XnCppWrapper.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;
constexpr int kRecordedFrames = 30;

// Depth frames of a recording, spread over its length.
std::vector<std::vector<uint16_t>> recordedFrames(const std::string& oni, int count, float* maxDepth) {
    std::vector<std::vector<uint16_t>> frames;
    xn::Context context;
    xn::Player player;
    xn::DepthGenerator depth;
    XnUInt32 total = 0;
    if (context.Init() != XN_STATUS_OK || context.OpenFileRecording(oni.c_str(), player) != XN_STATUS_OK ||
        context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth) != XN_STATUS_OK ||
        player.GetNumFrames(depth.GetName(), total) != XN_STATUS_OK || total == 0)
        return frames;
    player.SetRepeat(FALSE);
    *maxDepth = static_cast<float>(depth.GetDeviceMaxDepth());
    for (int i = 0; i < count; ++i) {
        player.SeekToFrame(depth.GetName(), static_cast<XnInt32>(1 + i * (total - 1) / count), XN_PLAYER_SEEK_SET);
        if (context.WaitOneUpdateAll(depth) != XN_STATUS_OK) break;
        xn::DepthMetaData frame;
        depth.GetMetaData(frame);
        if (frame.XRes() != kWidth || frame.YRes() != kHeight) break;
        frames.emplace_back(frame.Data(), frame.Data() + kPixels);
    }
    context.Release();
    return frames;
}

struct SideBySide {
    double workMs;     // median milliseconds per call of the work
    double copyMs;     // median milliseconds per call of the copy
    double ratio;      // median of the batch ratios work / copy
    double bestRatio;  // fastest work batch over fastest copy batch: the figure of an unloaded core
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double batchMs(const std::function<void()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Alternates batches of the work and of the copy, so that both meet the same
// machine load and clock, and compares them batch by batch.
SideBySide measureAgainstCopy(const std::function<void()>& work, const std::function<void()>& copy) {
    const int calls = 40;
    batchMs(work, calls);
    batchMs(copy, calls);
    std::vector<double> workTimes, copyTimes, ratios;
    for (int b = 0; b < 25; ++b) {
        workTimes.push_back(batchMs(work, calls));
        copyTimes.push_back(batchMs(copy, calls));
        ratios.push_back(workTimes.back() / copyTimes.back());
    }
    const double bestWork = *std::min_element(workTimes.begin(), workTimes.end());
    const double bestCopy = *std::min_element(copyTimes.begin(), copyTimes.end());
    return {median(workTimes), median(copyTimes), median(ratios), bestWork / bestCopy};
}

volatile unsigned char sink;

}  // namespace

int main(int argc, char** argv) {
    const std::string oni = argc > 1 ? argv[1] : HP_DEMO_RECORDING;
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    float kMaxDepth = 0;
    const std::vector<std::vector<uint16_t>> frames = recordedFrames(oni, kRecordedFrames, &kMaxDepth);
    if (frames.empty()) {
        std::fprintf(stderr, "no 640x480 depth frames in %s\n", oni.c_str());
        return 1;
    }
    CreateRainbowPallet();
    size_t next = 0;
    const auto depthFrame = [&]() -> const std::vector<uint16_t>& { return frames[next++ % frames.size()]; };
    std::vector<unsigned char> rgba(kPixels * 4);
    std::vector<unsigned char> source(kPixels * 4, 7);

    const auto copy = [&] {
        std::memcpy(rgba.data(), source.data(), rgba.size());
        sink = rgba[kPixels];
    };
    std::printf("colouring %zu recorded 640x480 depth frames of %s (largest depth %.0f, %d output bytes)\n"
                "against a plain copy of as many bytes\n",
                frames.size(), oni.c_str(), kMaxDepth, kPixels * 4);
    std::printf("(medians of alternating batches; \"best\" compares the fastest batches)\n");
    std::printf("%-28s %10s %10s %8s %8s\n", "", "ms/frame", "copy ms", "ratio", "best");

    ofxDepthColorTable table;
    for (int mode : {0, 1, 2, 3}) {
        const auto buildStart = std::chrono::steady_clock::now();
        table.build(mode, kMaxDepth);
        const double build =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
        const SideBySide lookup = measureAgainstCopy(
            [&] {
                table.colorize(depthFrame().data(), kPixels, rgba.data());
                sink = rgba[kPixels];
            },
            copy);
        const SideBySide arithmetic = measureAgainstCopy(
            [&] {
                const std::vector<uint16_t>& depth = depthFrame();
                for (int i = 0; i < kPixels; ++i) {
                    const ofxDepthRGBA c = ofxDepthColorOf(depth[i], mode, kMaxDepth);
                    std::memcpy(&rgba[i * 4], &c, 4);
                }
                sink = rgba[kPixels];
            },
            copy);
        std::printf("mode %d, table lookup         %10.4f %10.4f %7.2fx %7.2fx   (table built once: %.3f ms)\n",
                    mode, lookup.workMs, lookup.copyMs, lookup.ratio, lookup.bestRatio, build);
        std::printf("mode %d, arithmetic per pixel %10.4f %10.4f %7.2fx %7.2fx\n", mode, arithmetic.workMs,
                    arithmetic.copyMs, arithmetic.ratio, arithmetic.bestRatio);
    }
    return 0;
}
