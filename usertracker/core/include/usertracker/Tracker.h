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
        CalibrationEnd,     // success tells the outcome
        PoseDetected,       // pose names the pose ("Psi")
        OutOfPose,
        PoseInProgress,
    };
    Kind kind;
    UserId user = 0;
    bool success = false;
    std::string pose;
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
    // The same into a buffer the caller keeps: the two buffers trade places, so once
    // both have grown, draining allocates nothing.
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

    // Skeleton capability.
    void requestCalibration(UserId id, bool force);
    void abortCalibration(UserId id);
    bool isCalibrating(UserId id) const;
    bool isCalibrated(UserId id) const;
    void startTracking(UserId id);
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace usertracker
