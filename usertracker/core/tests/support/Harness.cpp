/*
 * Feeds frames to the tracker, logs the events each one raises and answers them as a client would.
 * A Scene is first rendered into the depth buffer and then takes the same path as a raw frame. The
 * answers are given while the events are drained, so a failed calibration is asked for again after
 * the same frame.
 */
#include "Harness.h"

namespace fixture {

using usertracker::TrackerEvent;

Harness::Harness(const usertracker::TrackerConfig& config, bool calibrationFlow)
    : tracker_(camera_, config), calibrationFlow_(calibrationFlow),
      depth_(static_cast<size_t>(camera_.width) * camera_.height) {}

void Harness::step(const Scene& scene) {
    if (!hasRendered_ || !scene.sameAs(rendered_)) {
        scene.render(camera_, depth_.data());
        rendered_ = scene;
        hasRendered_ = true;
    }
    step(depth_.data());
}

void Harness::step(const uint16_t* depth) {
    // Time follows the frame counter rather than a clock, so runs are repeatable.
    tracker_.processFrame(depth, static_cast<uint64_t>(frame_) * 33333u);
    for (const TrackerEvent& e : tracker_.drainEvents()) {
        events_.push_back({frame_, e});
        if (!calibrationFlow_) continue;
        const bool pose = tracker_.needPoseForCalibration();
        if (e.kind == TrackerEvent::Kind::NewUser || (e.kind == TrackerEvent::Kind::CalibrationEnd && !e.success)) {
            if (pose) tracker_.startPoseDetection(e.user);
            else tracker_.requestCalibration(e.user, true);
        }
        if (e.kind == TrackerEvent::Kind::CalibrationEnd && e.success) tracker_.startTracking(e.user);
        if (e.kind == TrackerEvent::Kind::PoseDetected) {
            tracker_.stopPoseDetection(e.user);
            tracker_.requestCalibration(e.user, true);
        }
    }
    ++frame_;
}

void Harness::run(int frames, const std::function<Scene(int)>& sceneAt) {
    // sceneAt receives the running frame number, so a second run() continues where the first
    // stopped instead of restarting at 0.
    for (int i = 0; i < frames; ++i) step(sceneAt(frame_));
}

int Harness::firstFrameOf(TrackerEvent::Kind kind, usertracker::UserId user) const {
    for (const LoggedEvent& e : events_)
        if (e.event.kind == kind && (user == 0 || e.event.user == user)) return e.frame;
    return -1;
}

int Harness::countOf(TrackerEvent::Kind kind) const {
    int n = 0;
    for (const LoggedEvent& e : events_) n += e.event.kind == kind;
    return n;
}

}  // namespace fixture
