#pragma once
// The transitions of UserState, for commands, frames and loss. Each raises its
// events into the tracker's queue the moment it happens, so that a client drains
// them in the order they happened (a command's events before the next frame's).
#include <vector>

#include "UserState.h"
#include "usertracker/Tracker.h"

namespace usertracker {

class UserStateMachine {
public:
    using Status = TrackerEvent::Status;

    explicit UserStateMachine(std::vector<TrackerEvent>& events) : events_(events) {}

    // Commands.
    void requestCalibration(UserId id, UserState& u, bool force);
    void abortCalibration(UserId id, UserState& u);
    void reset(UserId id, UserState& u);
    // frame: the current frame; joints come from the fit only if it is this frame's.
    bool startTracking(UserState& u, uint64_t frame);
    void stopTracking(UserState& u);
    void startPoseDetection(UserState& u);
    void stopPoseDetection(UserState& u);

    // Frames: a requested calibration starts; then, for a running one, this frame's
    // verdict (Ok: measurable, with the height measured) ends it or reports progress.
    void startRequestedCalibration(UserId id, UserState& u);
    void calibrationFrame(UserId id, UserState& u, Status verdict, float heightMm);
    // inPose: the pose is held this frame; hindrance: what keeps it from being seen.
    void poseFrame(UserId id, UserState& u, bool inPose, Status hindrance);

    // The user left: a running calibration ends first; the state starts afresh.
    void lose(UserId id, UserState& u);

private:
    void endCalibration(UserId id, UserState& u, Status why);
    void raise(TrackerEvent::Kind kind, UserId id, bool success = false, Status status = Status::Ok,
               const char* pose = "");

    std::vector<TrackerEvent>& events_;
};

}  // namespace usertracker
