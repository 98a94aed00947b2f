/*
 * Moves one user's skeleton and pose phases in response to commands and per-frame results,
 * appending an event to the shared queue for the changes a client is told about. The per-user data
 * lives in the UserState passed in; the machine itself holds only the queue reference. Within a
 * frame, startRequestedCalibration has to run before calibrationFrame, which ignores a user still
 * in Requested. Pose detection runs independently of calibration and tracking.
 */
#include "UserStateMachine.h"

#include <utility>

namespace usertracker {
namespace {

constexpr int kCalibrationFramesNeeded = 1;
constexpr int kCalibrationTimeoutFrames = 10;  // about 0.33 s, then the client may ask again
constexpr int kPoseFrames = 4;                 // the pose held this long is detected
const char* const kPoseName = "Psi";

using Kind = TrackerEvent::Kind;

}  // namespace

void UserStateMachine::raise(Kind kind, UserId id, bool success, Status status, const char* pose) {
    TrackerEvent e;
    e.kind = kind;
    e.user = id;
    e.success = success;
    e.pose = pose;
    e.status = status;
    events_.push_back(std::move(e));
}

// Only a calibration that raised CalibrationStart gets a CalibrationEnd; a mere request is dropped
// silently. The phase becomes Idle from any state, calibrated ones included, so abortCalibration
// checks calibrating() first.
void UserStateMachine::endCalibration(UserId id, UserState& u, Status why) {
    if (u.skeleton == SkeletonPhase::Calibrating) raise(Kind::CalibrationEnd, id, false, why);
    u.skeleton = SkeletonPhase::Idle;
}

void UserStateMachine::requestCalibration(UserId id, UserState& u, bool force) {
    switch (u.skeleton) {
        case SkeletonPhase::Idle: u.skeleton = SkeletonPhase::Requested; return;
        case SkeletonPhase::Requested: return;
        case SkeletonPhase::Calibrating:
            if (!force) return;
            endCalibration(id, u, Status::Aborted);
            // Overrides the Idle that endCalibration just set; the counters restart when the next
            // CalibrationStart is raised.
            u.skeleton = SkeletonPhase::Requested;
            return;
        case SkeletonPhase::Calibrated:
        case SkeletonPhase::Tracking:
            if (force) u.skeleton = SkeletonPhase::Requested;  // the old measures are discarded
            return;
    }
}

void UserStateMachine::abortCalibration(UserId id, UserState& u) {
    if (u.calibrating()) endCalibration(id, u, Status::Aborted);
}

void UserStateMachine::reset(UserId id, UserState& u) { endCalibration(id, u, Status::Reset); }

bool UserStateMachine::startTracking(UserState& u, uint64_t frame) {
    if (!u.calibrated()) return false;
    // A repeated start leaves the filters and output of the running tracking untouched.
    if (u.tracking()) return true;
    u.skeleton = SkeletonPhase::Tracking;
    for (OneEuroFilter& f : u.filters) f.reset();
    // A fit from frame 41 is stale at frame 42, so output starts empty. Frame 0 is excluded
    // because fitFrame uses 0 for no fit.
    const bool fresh = u.fit.valid && u.fitFrame == frame && frame != 0;
    u.output = fresh ? u.fit.skeleton : Skeleton{};
    return true;
}

void UserStateMachine::stopTracking(UserState& u) {
    if (u.tracking()) u.skeleton = SkeletonPhase::Calibrated;
}

void UserStateMachine::startPoseDetection(UserState& u) {
    u.pose = PosePhase::Searching;
    u.poseFrames = 0;
}

void UserStateMachine::stopPoseDetection(UserState& u) {
    u.pose = PosePhase::Off;
    u.poseFrames = 0;
}

void UserStateMachine::startRequestedCalibration(UserId id, UserState& u) {
    if (u.skeleton != SkeletonPhase::Requested) return;
    u.skeleton = SkeletonPhase::Calibrating;
    u.calibrationFrames = u.measuredFrames = 0;
    u.measuredHeightSum = 0;
    raise(Kind::CalibrationStart, id);
}

void UserStateMachine::calibrationFrame(UserId id, UserState& u, Status verdict, float heightMm) {
    if (u.skeleton != SkeletonPhase::Calibrating) return;
    ++u.calibrationFrames;
    if (verdict == Status::Ok) {
        ++u.measuredFrames;
        u.measuredHeightSum += heightMm;
    }
    // Checked before the timeout, so a measurable tenth frame still succeeds, while a tenth
    // unmeasurable one ends in TimedOut. Getting here needs at least one measured frame, so the
    // average never divides by zero.
    if (u.measuredFrames >= kCalibrationFramesNeeded) {
        u.body = BodyMeasures::fromHeight(u.measuredHeightSum / u.measuredFrames);
        u.skeleton = SkeletonPhase::Calibrated;
        raise(Kind::CalibrationEnd, id, true);
    } else if (u.calibrationFrames >= kCalibrationTimeoutFrames) {
        endCalibration(id, u, Status::TimedOut);
    } else {
        raise(Kind::CalibrationInProgress, id, false, verdict);
    }
}

void UserStateMachine::poseFrame(UserId id, UserState& u, bool inPose, Status hindrance) {
    if (u.pose == PosePhase::Off) return;
    // A single frame out of the pose clears the count or leaves InPose.
    if (!inPose) {
        u.poseFrames = 0;
        if (u.pose == PosePhase::InPose) {
            u.pose = PosePhase::Searching;
            raise(Kind::OutOfPose, id, false, Status::Ok, kPoseName);
        } else {
            raise(Kind::PoseInProgress, id, false, hindrance, kPoseName);
        }
        return;
    }
    if (u.pose == PosePhase::InPose) return;
    // Frames 1 to 3 report progress and the fourth in a row raises PoseDetected; holding on after
    // that raises nothing.
    if (++u.poseFrames < kPoseFrames) {
        raise(Kind::PoseInProgress, id, false, Status::Ok, kPoseName);
        return;
    }
    u.pose = PosePhase::InPose;
    raise(Kind::PoseDetected, id, true, Status::Ok, kPoseName);
}

void UserStateMachine::lose(UserId id, UserState& u) {
    endCalibration(id, u, Status::UserLost);
    u.pose = PosePhase::Off;
}

}  // namespace usertracker
