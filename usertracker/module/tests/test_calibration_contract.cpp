// The calibration and tracking contract of OpenNI's skeleton and pose-detection
// capabilities, as clients rely on it: every calibration that started ends exactly
// once (success, failure, abort, reset, restart or loss) and none ends that never
// started; a calibrated user is not recalibrated unless forced; tracking needs a
// calibration and never reports an old skeleton; pose detection reports its
// progress every frame until the pose is held; a handler may update the context.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CalibrationFlow.h"
#include "EventLog.h"
#include "GroundTruth.h"
#include "TruthErrors.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

using Strings = std::vector<std::string>;

const std::string kNeedPose =
    "<Node type=\"User\"><Configuration>"
    "<Property type=\"int\" name=\"NeedPoseForCalibration\" value=\"1\"/></Configuration></Node>";

void playToEnd(PlaybackRig& rig) {
    while (rig.next()) {
    }
}

Strings firstOf(const Strings& all, std::size_t n) { return Strings(all.begin(), all.begin() + std::min(n, all.size())); }

// A calibration running when the client (or the person) ends it: the one end each
// callback style reports, with OpenNI's status for the cause. The person needs the
// pose and does not take it during the first seconds, so the calibration runs on.
struct EndCase {
    const char* name;
    std::function<void(xn::SkeletonCapability&, XnUserID)> endIt;  // in the calibration start handler
    Strings older;  // the user's events in the older style, from "new" on
    Strings newer;
};

TEST(CalibrationContract, ARunningCalibrationEndsOnceWhateverEndsIt) {
    const EndCase cases[] = {
        {"abort", [](xn::SkeletonCapability& s, XnUserID u) { EXPECT_EQ(s.AbortCalibration(u), XN_STATUS_OK); },
         {"new", "calibration start", "calibration end failed"},
         {"calibration start", "calibration complete 9"}},
        {"reset", [](xn::SkeletonCapability& s, XnUserID u) { EXPECT_EQ(s.Reset(u), XN_STATUS_OK); },
         {"new", "calibration start", "calibration end failed"},
         {"calibration start", "calibration complete 10"}},
        {"forced restart",
         [](xn::SkeletonCapability& s, XnUserID u) { EXPECT_EQ(s.RequestCalibration(u, TRUE), XN_STATUS_OK); },
         {"new", "calibration start", "calibration end failed", "calibration start"},
         {"calibration start", "calibration complete 9", "calibration start"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRig rig;
        ASSERT_EQ(rig.open(scenePath("ut_psi.oni"), kNeedPose), "");
        EventLog log(rig.user);
        xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
        bool ended = false;
        log.onEvent = [&](const EventLog::Event& e) {
            if (e.what == "new") skeleton.RequestCalibration(e.user, TRUE);
            if (e.what == "calibration start" && !ended) {
                ended = true;
                c.endIt(skeleton, e.user);
            }
        };
        playToEnd(rig);
        const Strings older = EventLog::about(log.older, 1), newer = EventLog::about(log.newer, 1);
        EXPECT_EQ(firstOf(older, c.older.size()), c.older) << EventLog::describe(log.older);
        EXPECT_EQ(firstOf(newer, c.newer.size()), c.newer) << EventLog::describe(log.newer);
        // Each start has its one end, none more (a restarted calibration times out later).
        EXPECT_EQ(std::count(older.begin(), older.end(), "calibration start"),
                  std::count_if(older.begin(), older.end(),
                                [](const std::string& s) { return s.rfind("calibration end", 0) == 0; }));
    }
}

// A person who leaves while calibrating: the calibration ends (no user) before the user is lost.
TEST(CalibrationContract, ACalibrationEndsBeforeItsUserIsLost) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni"), kNeedPose), "");
    EventLog log(rig.user);
    xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what == "new" || e.what == "calibration end failed") skeleton.RequestCalibration(e.user, TRUE);
    };
    playToEnd(rig);
    const Strings older = EventLog::about(log.older, 1), newer = EventLog::about(log.newer, 1);
    ASSERT_GE(older.size(), 3u) << EventLog::describe(log.older);
    EXPECT_EQ(Strings(older.end() - 2, older.end()), (Strings{"calibration end failed", "lost"}));
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(newer.back(), "calibration complete 1") << EventLog::describe(log.newer);
}

// Requests that must not start anything: an abort before the calibration began, and
// an unforced request for a user already calibrated (and tracked).
TEST(CalibrationContract, NothingEndsThatNeverStarted) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    EventLog log(rig.user);
    xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what == "new") {
            EXPECT_EQ(skeleton.RequestCalibration(e.user, TRUE), XN_STATUS_OK);
            EXPECT_EQ(skeleton.AbortCalibration(e.user), XN_STATUS_OK);
            EXPECT_FALSE(skeleton.IsCalibrating(e.user));
        }
    };
    while (rig.user.GetNumberOfUsers() == 0 && rig.next()) {
    }
    for (int i = 0; i < 15 && rig.next(); ++i) {
    }
    EXPECT_EQ(EventLog::about(log.older, 1), Strings{"new"}) << EventLog::describe(log.older);
    EXPECT_EQ(EventLog::about(log.newer, 1), Strings{}) << EventLog::describe(log.newer);

    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what != "calibration end ok") return;
        EXPECT_EQ(skeleton.StartTracking(e.user), XN_STATUS_OK);
        EXPECT_EQ(skeleton.RequestCalibration(e.user, FALSE), XN_STATUS_OK);
        EXPECT_TRUE(skeleton.IsCalibrated(e.user));
        EXPECT_FALSE(skeleton.IsCalibrating(e.user));
    };
    ASSERT_EQ(skeleton.RequestCalibration(1, FALSE), XN_STATUS_OK);
    int trackedFrames = 0;
    while (rig.next()) trackedFrames += skeleton.IsTracking(1) ? 1 : 0;
    EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "calibration start", "calibration end ok", "lost"}))
        << EventLog::describe(log.older);
    EXPECT_GT(trackedFrames, 60);
}

TEST(CalibrationContract, TrackingNeedsACalibration) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
    while (rig.user.GetNumberOfUsers() == 0 && rig.next()) {
    }
    ASSERT_EQ(rig.user.GetNumberOfUsers(), 1);
    EXPECT_EQ(skeleton.StartTracking(1), XN_STATUS_INVALID_OPERATION);
    ASSERT_TRUE(rig.next());
    EXPECT_FALSE(skeleton.IsTracking(1));
    XnSkeletonJointPosition head;
    EXPECT_EQ(skeleton.GetSkeletonJointPosition(1, XN_SKEL_HEAD, head), XN_STATUS_USER_IS_NOT_BEING_TRACKED);
}

// Tracking stopped for a second while the person walks on, then started again: no
// joint is reported where the person was, only where the person is.
TEST(CalibrationContract, RestartedTrackingReportsNoOldSkeleton) {
    std::vector<scenes::TruthFrame> truth;
    std::string error;
    ASSERT_TRUE(scenes::readTruthFile(scenePath("ut_walk_through.truth"), &truth, &error)) << error;
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    CalibrationFlow flow(rig.user, CalibrationFlow::Style::Newer);
    xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
    const auto headError = [&]() {
        XnSkeletonJointPosition head;
        EXPECT_EQ(skeleton.GetSkeletonJointPosition(1, XN_SKEL_HEAD, head), XN_STATUS_OK);
        const scenes::Vec3& real = truth[rig.depth.GetFrameID() - 1].persons[0].joints[scenes::kHead].real;
        return head.fConfidence > 0 ? distance(head.position, real) : 0.0f;
    };
    // The person stands still from 2.8 s to 5.2 s, then walks out.
    while (rig.depth.GetFrameID() < 150 && rig.next()) {
    }
    ASSERT_TRUE(skeleton.IsTracking(1));
    ASSERT_EQ(skeleton.StopTracking(1), XN_STATUS_OK);
    while (rig.depth.GetFrameID() < 195 && rig.next()) {
    }
    ASSERT_EQ(skeleton.StartTracking(1), XN_STATUS_OK);
    EXPECT_TRUE(skeleton.IsTracking(1));
    EXPECT_LT(headError(), 150.0f);
    ASSERT_TRUE(rig.next());
    EXPECT_LT(headError(), 150.0f);
    XnSkeletonJointPosition head;
    ASSERT_EQ(skeleton.GetSkeletonJointPosition(1, XN_SKEL_HEAD, head), XN_STATUS_OK);
    EXPECT_GT(head.fConfidence, 0.0f);
}

// From StartPoseDetection on, every frame until the pose is detected reports its
// progress; none after, and none once detection is stopped.
TEST(CalibrationContract, PoseProgressIsReportedUntilThePoseIsDetected) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_psi.oni"), kNeedPose), "");
    EventLog log(rig.user);
    xn::PoseDetectionCapability pose = rig.user.GetPoseDetectionCap();
    XnUInt32 startedAt = 0;
    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what == "new") {
            EXPECT_EQ(pose.StartPoseDetection("Psi", e.user), XN_STATUS_OK);
            startedAt = e.frame;
        }
        if (e.what == "pose Psi") {
            EXPECT_EQ(pose.StopPoseDetection(e.user), XN_STATUS_OK);
        }
    };
    playToEnd(rig);
    const XnUInt32 detectedAt = EventLog::frameOf(log.newer, "pose Psi", 1);
    ASSERT_GT(detectedAt, startedAt + 30) << EventLog::describe(log.newer);
    std::vector<XnUInt32> progressFrames;
    for (const EventLog::Event& e : log.newer)
        if (e.what == "pose progress Psi" && e.user == 1) progressFrames.push_back(e.frame);
    ASSERT_FALSE(progressFrames.empty());
    EXPECT_EQ(progressFrames.front(), startedAt + 1);
    EXPECT_EQ(progressFrames.back(), detectedAt - 1);
    EXPECT_EQ(progressFrames.size(), detectedAt - startedAt - 1);  // one a frame
}

// A handler that waits for the next frames from inside a callback: the events of
// the frame being reported still come first, then those of the frames it waited
// for, each once. Calibrations run for a while (the pose is needed and nobody
// takes it), so a calibration ends in one of the frames waited for.
TEST(CalibrationContract, AHandlerMayUpdateTheContext) {
    constexpr int kFramesWaited = 12;
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_crowd.oni"), kNeedPose), "");
    EventLog log(rig.user);
    int nested = 0, depth = 0;
    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what == "new" || e.what == "calibration end failed") {
            rig.user.GetSkeletonCap().RequestCalibration(e.user, TRUE);
        }
        if (e.what != "calibration start" || depth > 0) return;
        ++depth;
        for (int i = 0; i < kFramesWaited; ++i) nested += rig.context.WaitOneUpdateAll(rig.user) == XN_STATUS_OK;
        --depth;
    };
    playToEnd(rig);
    EXPECT_GT(nested, 5 * kFramesWaited);
    for (XnUserID id = 1; id <= 15; ++id) {
        SCOPED_TRACE(id);
        const Strings events = EventLog::about(log.older, id);
        if (events.empty()) continue;
        // A user's life: new ... lost, each calibration start followed by its one end.
        EXPECT_EQ(events.front(), "new");
        bool calibrating = false;
        for (std::size_t i = 1; i < events.size(); ++i) {
            const std::string& what = events[i];
            if (what == "new") {
                EXPECT_EQ(events[i - 1], "lost") << i;
                calibrating = false;
            } else if (what == "calibration start") {
                EXPECT_FALSE(calibrating) << i;
                calibrating = true;
            } else if (what.rfind("calibration end", 0) == 0) {
                EXPECT_TRUE(calibrating) << i;
                calibrating = false;
            }
        }
    }
}

}  // namespace
}  // namespace usertracker_module_test
