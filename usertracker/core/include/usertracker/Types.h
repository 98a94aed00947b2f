#pragma once
// Plain value types shared by the tracker core and its clients. No OpenNI types here.
#include <array>
#include <cstdint>

namespace usertracker {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// The fifteen joints of a full skeleton. "Left" is the person's own left side.
enum class Joint : int {
    Head, Neck, Torso,
    LeftShoulder, LeftElbow, LeftHand,
    RightShoulder, RightElbow, RightHand,
    LeftHip, LeftKnee, LeftFoot,
    RightHip, RightKnee, RightFoot,
    Count
};
constexpr int kJointCount = static_cast<int>(Joint::Count);

// Confidence of a joint estimate: 1 measured in this frame, 0.5 inferred, 0 unknown.
struct JointEstimate {
    Vec3 position;       // real-world millimetres: x right, y up, z away from the sensor
    float confidence = 0;
    std::array<float, 9> orientation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major rotation
    float orientationConfidence = 0;
};

using Skeleton = std::array<JointEstimate, kJointCount>;

// Pinhole model of the depth sensor, as a depth node describes it.
struct CameraModel {
    int width = 640;
    int height = 480;
    double fovH = 1.0144686;  // horizontal field of view, radians
    double fovV = 0.7898090;  // vertical field of view, radians
    uint16_t maxDepth = 10000;  // depths at or above this are invalid

    // Projective: x, y in pixels (y down), z depth in mm.
    Vec3 toRealWorld(const Vec3& projective) const;
    Vec3 toProjective(const Vec3& realWorld) const;
};

using UserId = uint16_t;  // 1..kMaxUsers; 0 means "no user" in the label map
constexpr int kMaxUsers = 15;

}  // namespace usertracker
