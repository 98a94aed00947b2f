#pragma once
// Body frames built from hand offsets, for the pure tests: a user 2 m from an
// unmirrored sensor (the user's right is world -x), shoulders 36 cm apart at 1.4 m,
// arms 0.65 m long (the reference arm), 30 frames per second.
#include <algorithm>
#include <cmath>

#include "BodyFrame.h"

namespace interactiontest {

constexpr double kFrameTime = 1.0 / 30.0;

inline ArmJoints armAt(float shoulderX, const HandOffset& hand) {
    ArmJoints arm;
    arm.shoulder.set(shoulderX, 400, 2000);
    arm.hand.set(shoulderX - hand.x * 1000, 400 + hand.y * 1000, 2000 - hand.reach * 1000);
    // The elbow bent away from the line shoulder-hand, downwards or forwards, so
    // that the two segments add up to the reference arm.
    const float dx = arm.hand.x - arm.shoulder.x, dy = arm.hand.y - arm.shoulder.y, dz = arm.hand.z - arm.shoulder.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float ux = dx / length, uy = dy / length, uz = dz / length;
    // Down (0, -1, 0) without its part along the arm; towards the sensor for a hanging arm.
    float px = uy * ux, py = -1 + uy * uy, pz = uy * uz;
    if (std::sqrt(px * px + py * py + pz * pz) < 0.3f) px = uz * ux, py = uz * uy, pz = -1 + uz * uz;
    const float pn = std::sqrt(px * px + py * py + pz * pz);
    const float drop = std::sqrt(std::max(325.0f * 325.0f - length * length / 4, 0.0f));
    arm.elbow.set(arm.shoulder.x + dx / 2 + px / pn * drop, arm.shoulder.y + dy / 2 + py / pn * drop,
                  arm.shoulder.z + dz / 2 + pz / pn * drop);
    arm.located = arm.elbowLocated = true;
    arm.handConfidence = 1;
    return arm;
}

// Offsets of the right hand are towards the user's right; of the left hand towards
// the user's right as well (the user frame, not the hand's own side).
inline BodyFrame bodyAt(int frame, const HandOffset& right, const HandOffset& left = HandOffset{0.0f, -0.6f, 0.0f},
                        unsigned user = 1) {
    BodyFrame body;
    body.time = frame * kFrameTime;
    body.tracked = true;
    body.userId = user;
    body.right = armAt(-180, right);
    body.left = armAt(180, left);
    return body;
}

}  // namespace interactiontest
