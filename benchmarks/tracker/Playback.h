#pragma once
// Plays one recording through OpenNI, with our user node over its depth node or
// without it, running the program's calibration flow, and records every frame.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr int kJoints = 15;

struct UserSample {
    uint32_t id = 0;
    bool tracking = false;
    float com[3] = {0, 0, 0};
    std::array<std::array<float, 3>, kJoints> joints{};
    std::array<float, kJoints> confidence{};
};

struct FrameRecord {
    uint32_t frameId = 0;
    double cpuMs = 0;          // thread CPU time of this frame's update
    uint64_t allocations = 0;  // heap allocations during the update and the queries
    std::vector<UserSample> users;
    std::vector<uint32_t> lost;  // lost-user events raised during this frame's update
};

struct PlaybackResult {
    std::string error;  // empty on success
    std::vector<FrameRecord> frames;
};

// Sees every frame's pixels after its update, outside the measured time and
// allocations: the user node's label map (null without the user node) and the depth
// map, width x height each, frameIndex counting the played frames from 0.
struct FramePixels {
    size_t frameIndex = 0;
    uint32_t frameId = 0;
    int width = 0, height = 0;
    const uint16_t* users = nullptr;
    const uint16_t* depth = nullptr;
};
using PixelObserver = std::function<void(const FramePixels&)>;

// withUsers false: the depth node alone, for the cost of playback itself.
PlaybackResult play(const std::string& recording, bool withUsers, const PixelObserver& observe = {});

}  // namespace bench
