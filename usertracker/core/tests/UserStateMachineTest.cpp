// The per-user state machine: from each phase, what a command or a frame's verdict
// leads to, and the events raised on the way, in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UserStateMachine.h"

namespace {

using usertracker::PosePhase;
using usertracker::SkeletonPhase;
using usertracker::TrackerEvent;
using usertracker::UserState;
using usertracker::UserStateMachine;
using Kind = TrackerEvent::Kind;
using Status = TrackerEvent::Status;

// describe() leaves the id out of its text, so the tests here compare what was raised and in which
// order, not which user an event names.
constexpr usertracker::UserId kUser = 3;

// Turns an event into the short text the expected lists use. The status number is added only for a
// failed end and for progress, so two failures with different reasons compare unequal. A kind
// without a case becomes "other" and still takes a place in the log, so an unexpected event fails
// the comparison.
std::string describe(const TrackerEvent& e) {
    switch (e.kind) {
        case Kind::CalibrationStart: return "start";
        case Kind::CalibrationEnd: return e.success ? "end ok" : "end failed " + std::to_string(static_cast<int>(e.status));
        case Kind::CalibrationInProgress: return "progress " + std::to_string(static_cast<int>(e.status));
        case Kind::PoseDetected: return "pose";
        case Kind::OutOfPose: return "out of pose";
        case Kind::PoseInProgress: return "pose progress " + std::to_string(static_cast<int>(e.status));
        default: return "other";
    }
}

// These two spell the expected text exactly as describe() does, so a change of wording there has
// to be made here too.
std::string failed(Status s) { return "end failed " + std::to_string(static_cast<int>(s)); }
std::string progress(Status s) { return "progress " + std::to_string(static_cast<int>(s)); }

// The user's state lives outside the machine and is handed to each call. events has to stay
// declared before machine: members are constructed in declaration order, and the machine is given
// the vector it reports into.
struct Rig {
    std::vector<TrackerEvent> events;
    UserStateMachine machine{events};
    UserState user;

    // Takes a fresh user through request, start and one Ok frame; a single measured frame is
    // enough to end the calibration.
    void calibrate() {
        machine.requestCalibration(kUser, user, true);
        machine.startRequestedCalibration(kUser, user);
        machine.calibrationFrame(kUser, user, Status::Ok, 1700);
    }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const TrackerEvent& e : events) out.push_back(describe(e));
        return out;
    }
};

// One row of the transition table: events is the complete list act must raise, in order, and after
// is the skeleton phase it must leave behind.
struct Case {
    const char* name;
    std::function<void(Rig&)> before;  // brings the user into the phase under test (events then dropped)
    std::function<void(Rig&)> act;
    std::vector<std::string> events;
    SkeletonPhase after;
};

void running(Rig& r) {
    r.machine.requestCalibration(kUser, r.user, true);
    r.machine.startRequestedCalibration(kUser, r.user);
}
// The assertion makes a broken setup show up here rather than only as a puzzling mismatch later;
// gtest's fatal assertions need a function returning void.
void tracked(Rig& r) {
    r.calibrate();
    ASSERT_TRUE(r.machine.startTracking(r.user, 1));
}
// For rows that begin with a newly made user.
void nothing(Rig&) {}

TEST(UserStateMachine, Transitions) {
    const Case cases[] = {
        {"request starts with the next frame", nothing,
         [](Rig& r) {
             r.machine.requestCalibration(kUser, r.user, false);
             r.machine.startRequestedCalibration(kUser, r.user);
         },
         {"start"}, SkeletonPhase::Calibrating},
        {"a frame not measured reports progress", running,
         [](Rig& r) { r.machine.calibrationFrame(kUser, r.user, Status::CutAtTop, 0); }, {progress(Status::CutAtTop)},
         SkeletonPhase::Calibrating},
        {"a measured frame calibrates", running, [](Rig& r) { r.machine.calibrationFrame(kUser, r.user, Status::Ok, 1600); },
         {"end ok"}, SkeletonPhase::Calibrated},
        {"ten frames without a measure time out", running,
         [](Rig& r) {
             // The tenth frame reports the time-out in place of its progress, hence nine progress
             // entries and then one failed end.
             for (int f = 0; f < 10; ++f) r.machine.calibrationFrame(kUser, r.user, Status::NotInPose, 0);
         },
         [] {
             // Built by a lambda called on the spot, because a braced list cannot repeat an entry
             // nine times.
             std::vector<std::string> events(9, progress(Status::NotInPose));
             events.push_back(failed(Status::TimedOut));
             return events;
         }(),
         SkeletonPhase::Idle},
        {"abort of a running calibration", running, [](Rig& r) { r.machine.abortCalibration(kUser, r.user); },
         {failed(Status::Aborted)}, SkeletonPhase::Idle},
        {"abort before the start ends nothing",
         [](Rig& r) { r.machine.requestCalibration(kUser, r.user, true); },
         [](Rig& r) {
             // The abort withdraws the pending request, so the start that follows finds nothing to
             // begin and raises no event.
             r.machine.abortCalibration(kUser, r.user);
             r.machine.startRequestedCalibration(kUser, r.user);
         },
         {}, SkeletonPhase::Idle},
        {"reset of a running calibration", running, [](Rig& r) { r.machine.reset(kUser, r.user); },
         {failed(Status::Reset)}, SkeletonPhase::Idle},
        {"forced request restarts", running,
         [](Rig& r) {
             // The running calibration is closed with its own failed end before the new start, so
             // a listener sees each start matched by an end.
             r.machine.requestCalibration(kUser, r.user, true);
             r.machine.startRequestedCalibration(kUser, r.user);
         },
         {failed(Status::Aborted), "start"}, SkeletonPhase::Calibrating},
        {"unforced request leaves a running one", running,
         [](Rig& r) { r.machine.requestCalibration(kUser, r.user, false); }, {}, SkeletonPhase::Calibrating},
        {"loss ends a running calibration", running, [](Rig& r) { r.machine.lose(kUser, r.user); },
         {failed(Status::UserLost)}, SkeletonPhase::Idle},
        {"unforced request keeps a calibration", tracked,
         [](Rig& r) {
             // The start call shows that the unforced request left nothing pending: the user goes
             // on tracking.
             r.machine.requestCalibration(kUser, r.user, false);
             r.machine.startRequestedCalibration(kUser, r.user);
         },
         {}, SkeletonPhase::Tracking},
        {"forced request discards a calibration", tracked,
         [](Rig& r) { r.machine.requestCalibration(kUser, r.user, true); }, {}, SkeletonPhase::Requested},
        {"stop tracking keeps the calibration", tracked, [](Rig& r) { r.machine.stopTracking(r.user); }, {},
         SkeletonPhase::Calibrated},
        {"reset discards a calibration", tracked, [](Rig& r) { r.machine.reset(kUser, r.user); }, {},
         SkeletonPhase::Idle},
        {"tracking needs a calibration", running, [](Rig& r) { EXPECT_FALSE(r.machine.startTracking(r.user, 1)); },
         {}, SkeletonPhase::Calibrating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.before(r);
        // Drops what the setup raised, such as the "start" from running(), so that only act's
        // events are compared.
        r.events.clear();
        c.act(r);
        EXPECT_EQ(r.log(), c.events);
        EXPECT_EQ(r.user.skeleton, c.after);
    }
}

// Progress every frame until the pose has been held for four frames, then the pose;
// leaving it reports out of pose and the search goes on.
TEST(UserStateMachine, PoseDetection) {
    Rig r;
    r.machine.startPoseDetection(r.user);
    // Frame by frame: 0 is searching, 1 to 3 are holding, 4 is the fourth held frame and raises
    // the pose, 5 is still held and raises nothing, 6 leaves the pose, 7 is searching again. Eight
    // frames therefore give seven events.
    const bool held[] = {false, true, true, true, true, true, false, false};
    for (bool inPose : held) r.machine.poseFrame(kUser, r.user, inPose, inPose ? Status::Ok : Status::CutAtSide);
    const std::string searching = "pose progress " + std::to_string(static_cast<int>(Status::CutAtSide));
    const std::string holding = "pose progress " + std::to_string(static_cast<int>(Status::Ok));
    EXPECT_EQ(r.log(), (std::vector<std::string>{searching, holding, holding, holding, "pose", "out of pose", searching}));
    EXPECT_EQ(r.user.pose, PosePhase::Searching);
    r.machine.stopPoseDetection(r.user);
    // Once detection is stopped, even a held frame adds nothing, so the count stays at seven.
    r.machine.poseFrame(kUser, r.user, true, Status::Ok);
    EXPECT_EQ(r.events.size(), 7u);
}

}  // namespace
