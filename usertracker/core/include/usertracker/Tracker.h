#pragma once
// The user tracker: depth frames in, people, calibration and skeletons out.
//
// Feed every depth frame to processFrame(); afterwards the queries answer for that
// frame and drainEvents() hands out what happened during it, in order. Commands
// (requestCalibration, startTracking, ...) only record intent; the next
// processFrame() acts on them, so they are safe to call from event handlers.
#include <memory>
#include <string>
#include <vector>

#include "usertracker/Types.h"

namespace usertracker {

enum class SkeletonProfile { None, All, Upper, Lower, HeadHands };

struct TrackerConfig {
    bool needPoseForCalibration = false;  // then calibration waits for the "Psi" pose
    float smoothing = 0.0f;               // 0 = raw joints; up to 1 = strongest filtering
    SkeletonProfile profile = SkeletonProfile::All;
};

struct TrackerEvent {
    enum class Kind {
        NewUser,
        LostUser,
        CalibrationStart,
        CalibrationEnd,         // success tells the outcome, status why it failed
        PoseDetected,           // pose names the pose ("Psi")
        OutOfPose,
        PoseInProgress,         // every frame of pose detection until the pose is detected
        CalibrationInProgress,  // every frame of a calibration that goes on
    };
    // Why a calibration ended without success, or what holds a calibration or a
    // pose back in this frame.
    enum class Status {
        Ok,
        TimedOut,    // no measurable frame in the time allowed
        Aborted,     // abortCalibration, or a forced request restarted it
        Reset,       // reset() during the calibration
        UserLost,    // the user left (or the tracker dropped every user)
        NotInPose,   // the calibration waits for the pose
        CutAtTop,    // the head is outside the image
        CutAtSide,   // the image's edge runs through the trunk
        NoHead,      // no head found at the top of the body
        BodyHidden,  // too little of the body below the head is in view
        NoBody,      // the body could not be fitted this frame
    };
    Kind kind = Kind::NewUser;
    UserId user = 0;
    bool success = false;
    std::string pose;
    Status status = Status::Ok;
};

class Tracker {
public:
    explicit Tracker(const CameraModel& camera, const TrackerConfig& config = {});
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // depth: width*height millimetre values, 0 = no reading. timestampUs grows monotonically.
    void processFrame(const uint16_t* depth, uint64_t timestampUs);

    // Events raised by the last processFrame() and by commands since; clears the queue.
    std::vector<TrackerEvent> drainEvents();
    // The same into a buffer the caller keeps: once it holds a frame's events,
    // draining allocates nothing.
    void drainEvents(std::vector<TrackerEvent>& out);

    // Queries about the current frame.
    std::vector<UserId> users() const;
    // The same without allocating: fills up to capacity ids, ascending; returns the count.
    int users(UserId* out, int capacity) const;
    bool hasUser(UserId id) const;
    Vec3 centerOfMass(UserId id) const;       // real world; (0,0,0) when unknown
    const uint16_t* labels() const;           // width*height user ids, 0 = background; always valid
                                              // (made on the first call after a frame)
    const CameraModel& camera() const;

    // Skeleton capability: per user idle, calibrating, calibrated or tracking (see
    // UserState.h). A calibration that started always ends (CalibrationEnd), also on
    // abort, reset, a forced restart and the loss of the user; none ends that never
    // started. Without force, a request for a calibrated user keeps its calibration.
    void requestCalibration(UserId id, bool force);
    void abortCalibration(UserId id);
    bool isCalibrating(UserId id) const;
    bool isCalibrated(UserId id) const;
    // False (and nothing changes) unless the user is calibrated. Joints are reported
    // from the fit of the current frame, or at confidence 0 until the next frame.
    bool startTracking(UserId id);
    void stopTracking(UserId id);
    void reset(UserId id);
    bool isTracking(UserId id) const;
    bool jointActive(Joint joint) const;      // enabled by the current profile
    JointEstimate joint(UserId id, Joint joint) const;
    void setProfile(SkeletonProfile profile);
    void setSmoothing(float factor);

    // Pose detection ("Psi" only).
    void startPoseDetection(UserId id);
    void stopPoseDetection(UserId id);

    void setNeedPoseForCalibration(bool need);
    bool needPoseForCalibration() const;

    // Depth frames that come mirrored (the sensor's mirror on): tracking runs on the
    // unmirrored view, and positions, centres of mass and labels are handed out in
    // the frames' mirrored coordinates; a person's own left stays LeftHand. May
    // change between any two frames.
    void setMirrored(bool mirrored);
    bool mirrored() const;

    // Starts over for frames of another size: every user is lost (their calibrations
    // end, then LostUser, as when they leave) and the static scene is learned anew.
    // Settings (pose, smoothing, profile, mirror) stay.
    void restart(const CameraModel& camera);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace usertracker
