/*
 * Converts joints from sensor millimetres into metres relative to the user's own body. The sign
 * from userRightSign is passed to handOffset, so that positive x means the user's right whichever
 * way the image is mirrored.
 */
#include "BodyFrame.h"

#include <cmath>

namespace {

constexpr float kMetresPerMillimetre = 0.001f;
// Shoulders closer together than this (seen edge-on) say nothing about the sides.
constexpr float kShoulderSpanForSides = 100.0f;  // mm

float distance(const ofPoint& a, const ofPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

float userRightSign(const BodyFrame& body, float fallback) {
    if (!body.left.located || !body.right.located) return fallback;
    const float span = body.right.shoulder.x - body.left.shoulder.x;
    // Near-zero spans would let noise flip the sign from frame to frame.
    if (std::fabs(span) < kShoulderSpanForSides) return fallback;
    return span > 0 ? 1.0f : -1.0f;
}

HandOffset handOffset(const ArmJoints& arm, float userRight) {
    // Reach is shoulder depth minus hand depth, so it grows towards the sensor: 2000 mm and 1600
    // mm give 0.4 m.
    return HandOffset{(arm.hand.x - arm.shoulder.x) * userRight * kMetresPerMillimetre,
                      (arm.hand.y - arm.shoulder.y) * kMetresPerMillimetre,
                      (arm.shoulder.z - arm.hand.z) * kMetresPerMillimetre};
}

float armLength(const ArmJoints& arm) {
    return (distance(arm.shoulder, arm.elbow) + distance(arm.elbow, arm.hand)) * kMetresPerMillimetre;
}
