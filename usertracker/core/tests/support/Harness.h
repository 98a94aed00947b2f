#pragma once
// Drives a Tracker through a sequence of synthetic frames the way a client does:
// events are collected per frame, and the calibration flow of the program runs on
// request: new user or failed calibration: calibrate (or, when a pose is needed,
// detect the pose; pose detected: stop detecting, calibrate); success: track.
#include <functional>
#include <vector>

#include "SyntheticScene.h"
#include "usertracker/Tracker.h"

namespace fixture {

struct LoggedEvent {
    int frame;
    usertracker::TrackerEvent event;
};

class Harness {
public:
    explicit Harness(const usertracker::TrackerConfig& config = {}, bool calibrationFlow = true);

    // Renders (unless the scene is the last one rendered) and processes one frame.
    void step(const Scene& scene);
    // Processes a raw depth frame.
    void step(const uint16_t* depth);
    void run(int frames, const std::function<Scene(int)>& sceneAt);

    usertracker::Tracker& tracker() { return tracker_; }
    const usertracker::CameraModel& camera() const { return camera_; }
    const std::vector<LoggedEvent>& events() const { return events_; }
    int frame() const { return frame_; }
    // First frame at which an event of that kind (for any user when user == 0) was raised, or -1.
    int firstFrameOf(usertracker::TrackerEvent::Kind kind, usertracker::UserId user = 0) const;
    int countOf(usertracker::TrackerEvent::Kind kind) const;
    const std::vector<uint16_t>& depth() const { return depth_; }

private:
    usertracker::CameraModel camera_;
    usertracker::Tracker tracker_;
    bool calibrationFlow_;
    std::vector<uint16_t> depth_;
    Scene rendered_;
    bool hasRendered_ = false;
    std::vector<LoggedEvent> events_;
    int frame_ = 0;
};

}  // namespace fixture
