#pragma once
// What the tracker knows and has been asked about one user.
#include <array>
#include <cstdint>

#include "BodyMeasures.h"
#include "BodySides.h"
#include "OneEuroFilter.h"
#include "SkeletonFit.h"

namespace usertracker {

// The skeleton of one user (transitions in UserStateMachine.h):
//   Idle --request--> Requested --next frame--> Calibrating --success--> Calibrated
//   Calibrated --startTracking--> Tracking --stopTracking--> Calibrated
//   Calibrating --failure, abort, reset--> Idle; a forced request restarts it.
//   A forced request discards a calibration: Calibrated/Tracking --> Requested.
//   reset: any --> Idle. Losing the user ends a running calibration first.
enum class SkeletonPhase {
    Idle,         // not calibrated
    Requested,    // a calibration starts with the next frame
    Calibrating,  // started (CalibrationStart raised); always ends with CalibrationEnd
    Calibrated,   // the body's measures are known
    Tracking,     // calibrated, joints reported every frame
};

// Pose detection, independent of the skeleton.
enum class PosePhase {
    Off,
    Searching,  // PoseInProgress every frame until PoseDetected
    InPose,     // OutOfPose when the pose is left, then searching again
};

struct UserState {
    SkeletonPhase skeleton = SkeletonPhase::Idle;
    PosePhase pose = PosePhase::Off;
    int poseFrames = 0;
    int calibrationFrames = 0;
    int measuredFrames = 0;
    float measuredHeightSum = 0;
    uint64_t fitFrame = 0;  // the frame (counted from 1) the fit comes from; 0 none
    BodyMeasures body;
    Facing facing;
    BodyFit fit;
    Skeleton output;
    std::array<OneEuroFilter, kJointCount * 3> filters;

    bool calibrating() const { return skeleton == SkeletonPhase::Requested || skeleton == SkeletonPhase::Calibrating; }
    bool calibrated() const { return skeleton == SkeletonPhase::Calibrated || skeleton == SkeletonPhase::Tracking; }
    bool tracking() const { return skeleton == SkeletonPhase::Tracking; }
    bool poseDetecting() const { return pose != PosePhase::Off; }
};

}  // namespace usertracker
