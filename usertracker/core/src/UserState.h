#pragma once
// What the tracker knows and has been asked about one user.
#include <array>
#include <cstdint>

#include "BodyMeasures.h"
#include "OneEuroFilter.h"
#include "SkeletonFit.h"

namespace usertracker {

struct UserState {
    bool calibrationRequested = false;
    bool calibrating = false;
    bool calibrated = false;
    bool tracking = false;
    bool poseDetecting = false;
    bool inPose = false;
    int poseFrames = 0;
    int calibrationFrames = 0;
    int measuredFrames = 0;
    float measuredHeightSum = 0;
    BodyMeasures body;
    Vec3 facing{0, 0, -1};  // horizontal, towards the sensor until the person walks
    Vec3 walk;              // smoothed horizontal motion of the centre of mass, mm per frame
    BodyFit fit;
    Skeleton output;
    std::array<OneEuroFilter, kJointCount * 3> filters;
};

}  // namespace usertracker
