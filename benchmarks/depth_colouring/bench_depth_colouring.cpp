// Measures, in one run, the colouring of a realistic 640x480 depth frame in
// every mode (one table lookup per pixel), the same colouring computed per
// pixel from the mode's arithmetic, and a plain copy of the 1228800 output
// bytes. Prints milliseconds per frame and each figure's ratio to the copy.
#include "ofxDepthColorTable.h"
#include "ofxRainbowPallet.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;
constexpr float kMaxDepth = 10000;

// A room as a depth camera sees it: a back wall sloping from 3.2 to 4.1 m, a
// floor coming nearer towards the bottom, a person at about 1.8 m with an arm
// reaching forward, millimetre noise, and holes (0) in the shadows beside the
// person and along the wall's edge.
std::vector<uint16_t> roomFrame() {
    std::vector<uint16_t> depth(kPixels);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 29) - 4;
            int d = 3200 + x * 900 / kWidth;
            if (y > 330) d = std::min(d, 1200 + (kHeight - y) * 14);
            const int dx = x - 300, dy = y - 220;
            const bool body = dx * dx / 3 + dy * dy / 9 < 2500;
            const bool arm = y > 190 && y < 215 && x > 330 && x < 460;
            if (body) d = 1800 + dy / 4;
            if (arm) d = 1750 - (x - 330) * 3;
            const bool shadow = !body && !arm && dx > 90 && dx < 105 && y > 100;
            const bool edge = x < 6;
            depth[y * kWidth + x] = static_cast<uint16_t>(shadow || edge ? 0 : d + jitter);
        }
    }
    return depth;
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

int main() {
    CreateRainbowPallet();
    const std::vector<uint16_t> depth = roomFrame();
    std::vector<unsigned char> rgba(kPixels * 4);
    std::vector<unsigned char> source(kPixels * 4, 7);

    const auto copy = [&] {
        std::memcpy(rgba.data(), source.data(), rgba.size());
        sink = rgba[kPixels];
    };
    std::printf("colouring a 640x480 depth frame (%d output bytes) against a plain copy of as many bytes\n",
                kPixels * 4);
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
                table.colorize(depth.data(), kPixels, rgba.data());
                sink = rgba[kPixels];
            },
            copy);
        const SideBySide arithmetic = measureAgainstCopy(
            [&] {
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
