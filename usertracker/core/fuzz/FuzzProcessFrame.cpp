// Arbitrary bytes as a stream of depth frames and commands. The first byte picks
// the camera; then each frame is one command byte followed by depth values, the
// input repeating as needed to fill a frame.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "usertracker/Tracker.h"

namespace {

// The high four bits pick the command and the low four the user, so 0x23 starts tracking user 3.
// Id 0, which is no user, gets through too. Codes from 0xb0 up leave the frame without a command.
void command(usertracker::Tracker& tracker, uint8_t code) {
    const usertracker::UserId id = static_cast<usertracker::UserId>(code & 0x0f);
    switch (code >> 4) {
        case 0: tracker.requestCalibration(id, true); break;
        case 1: tracker.requestCalibration(id, false); break;
        case 2: tracker.startTracking(id); break;
        case 3: tracker.stopTracking(id); break;
        case 4: tracker.startPoseDetection(id); break;
        case 5: tracker.stopPoseDetection(id); break;
        case 6: tracker.abortCalibration(id); break;
        case 7: tracker.reset(id); break;
        // Reaches 1.875, beyond the documented maximum of 1.
        case 8: tracker.setSmoothing((code & 0x0f) / 8.0f); break;
        // The remainder keeps the cast within the five profiles: 0x90 is 144, which gives 4,
        // HeadHands.
        case 9: tracker.setProfile(static_cast<usertracker::SkeletonProfile>(code % 5)); break;
        case 10: tracker.setNeedPoseForCalibration(code & 1); break;
        default: break;
    }
}

// Aborting makes the fuzzer report the input. Joints are read for every user, tracked or not, so
// estimates at confidence 0 must be finite as well.
void checkOutputs(const usertracker::Tracker& tracker) {
    for (usertracker::UserId id : tracker.users()) {
        const usertracker::Vec3 c = tracker.centerOfMass(id);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) std::abort();
        for (int j = 0; j < usertracker::kJointCount; ++j) {
            const usertracker::JointEstimate e = tracker.joint(id, static_cast<usertracker::Joint>(j));
            if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.position.z))
                std::abort();
        }
    }
    const usertracker::CameraModel& cam = tracker.camera();
    const uint16_t* labels = tracker.labels();
    for (int i = 0; i < cam.width * cam.height; ++i)
        if (labels[i] > usertracker::kMaxUsers) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    usertracker::CameraModel camera;
    // Three quarters of the first byte's values choose the small image; the rest keep the default
    // 640 by 480.
    if (data[0] < 192) {
        camera.width = 80;
        camera.height = 60;
    }
    usertracker::Tracker tracker(camera);
    const size_t pixels = static_cast<size_t>(camera.width) * camera.height;
    std::vector<uint16_t> depth(pixels);
    size_t pos = 1;
    // Enough frames to use up the input, plus up to seven more. At 80 by 60 a frame takes 9601
    // bytes, so 20000 bytes give 3 to 10 frames.
    const int frames = 1 + static_cast<int>(size / (pixels * 2 + 1)) + (data[1] & 7);
    for (int f = 0; f < frames; ++f) {
        command(tracker, data[pos++ % size]);
        // Each depth is read low byte first; the modulo wraps within a value too, back to byte 0.
        for (size_t i = 0; i < pixels; ++i, pos += 2)
            depth[i] = static_cast<uint16_t>(data[pos % size] | data[(pos + 1) % size] << 8);
        // Steps of about a thirtieth of a second keep the timestamps growing, as processFrame
        // requires.
        tracker.processFrame(depth.data(), static_cast<uint64_t>(f) * 33333u);
        tracker.drainEvents();
        checkOutputs(tracker);
    }
    return 0;
}
