// Recorded scenes played through OpenNI with a client that carries every new user
// through calibration into tracking: the order of events in both callback styles,
// the pose path, failed calibrations, calls back into the node, subscribers that
// come and go during an event, and the cap on users.
#include <gtest/gtest.h>

#include <XnPropNames.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CalibrationFlow.h"
#include "EventLog.h"
#include "GroundTruth.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

using Strings = std::vector<std::string>;
using Style = CalibrationFlow::Style;

// The two tests that play ut_psi.oni hand this to rig.open. The other tests open without it, and
// there a user can be calibrated without taking a pose first.
const std::string kNeedPose =
    "<Node type=\"User\"><Configuration>"
    "<Property type=\"int\" name=\"NeedPoseForCalibration\" value=\"1\"/></Configuration></Node>";

// Frames of the scenes (30 per second): see the .scene files beside this one.
constexpr XnUInt32 kPsiArmsUpFrame = 138;  // ut_psi: the arms start to rise at 4.6 s

// The loop body is empty because the work happens in callbacks that run while rig.next() updates
// the node. Logs, flows and subscribers therefore have to be registered before this is called.
void playToEnd(PlaybackRig& rig) {
    while (rig.next()) {
    }
}

TEST(EventFlow, AUserWalksInIsTrackedAndLeavesInBothStyles) {
    // Each style gets its own rig, so the second pass starts at the first frame with no user left
    // over from the pass before.
    for (Style style : {Style::Older, Style::Newer}) {
        SCOPED_TRACE(style == Style::Older ? "older" : "newer");
        PlaybackRig rig;
        ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
        EventLog log(rig.user);
        CalibrationFlow flow(rig.user, style);
        int trackedFrames = 0;
        while (rig.next()) {
            // Sampled after the frame's events were handled, so the frame that ends the
            // calibration counts and the frame that loses the user does not. Calibrated in frame
            // 40 and lost in 190, the user is counted in frames 40 to 189, which is 190 - 40 =
            // 150.
            if (rig.user.GetSkeletonCap().IsTracking(1)) ++trackedFrames;
        }
        EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "calibration start", "calibration end ok", "lost"}))
            << EventLog::describe(log.older);
        // The loop at the end looks for progress entries in this same log, yet none is listed
        // here: about() has to leave them out for the comparison to hold.
        EXPECT_EQ(EventLog::about(log.newer, 1), (Strings{"calibration start", "calibration complete 0"}))
            << EventLog::describe(log.newer);
        // A second id would mean that the person was dropped and found again, or that something
        // else was taken for a user.
        EXPECT_EQ(EventLog::about(log.older, 2), Strings{});
        EXPECT_EQ(flow.trackingStarts, 1);

        const XnUInt32 appeared = EventLog::frameOf(log.older, "new", 1);
        const XnUInt32 started = EventLog::frameOf(log.older, "calibration start", 1);
        const XnUInt32 calibrated = EventLog::frameOf(log.older, "calibration end ok", 1);
        const XnUInt32 lost = EventLog::frameOf(log.older, "lost", 1);
        // The calibration has to start in a later frame than the one that reported the user, while
        // its start and end may share a frame.
        EXPECT_LT(appeared, started);
        EXPECT_LE(started, calibrated);
        EXPECT_LT(calibrated, lost);
        // Whichever style drives the flow, both logs have to place the same calibration in the
        // same frames.
        EXPECT_EQ(started, EventLog::frameOf(log.newer, "calibration start", 1));
        EXPECT_EQ(calibrated, EventLog::frameOf(log.newer, "calibration complete 0", 1));
        // Tracked from the calibration on until the user was lost.
        EXPECT_EQ(trackedFrames, static_cast<int>(lost - calibrated));
        // Progress is reported for every frame of the calibration and only then.
        for (const EventLog::Event& e : log.newer) {
            if (e.what != "calibration progress") continue;
            // The range is half open: a calibration from frame 31 to 40 may report progress in 31
            // to 39. If it starts and ends in one frame, no progress entry fits.
            EXPECT_GE(e.frame, started);
            EXPECT_LT(e.frame, calibrated);
        }
    }
}

TEST(EventFlow, WithThePoseNeededTheUserIsCalibratedAfterThePsiPose) {
    for (Style style : {Style::Older, Style::Newer}) {
        SCOPED_TRACE(style == Style::Older ? "older" : "newer");
        PlaybackRig rig;
        ASSERT_EQ(rig.open(scenePath("ut_psi.oni"), kNeedPose), "");
        EventLog log(rig.user);
        CalibrationFlow flow(rig.user, style);
        playToEnd(rig);
        // The pose comes between the new user and the calibration, so the flow waited for it.
        // There is no "lost" at the end because the user is still present when the recording
        // stops.
        EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "pose Psi", "calibration start", "calibration end ok"}))
            << EventLog::describe(log.older);
        EXPECT_EQ(EventLog::about(log.newer, 1), (Strings{"pose Psi", "calibration start", "calibration complete 0"}))
            << EventLog::describe(log.newer);
        // A lower bound only: 4.6 s at 30 frames per second is frame 138, and a pose reported
        // earlier would have been seen in a person whose arms were still down.
        EXPECT_GE(EventLog::frameOf(log.older, "pose Psi", 1), kPsiArmsUpFrame);
        // One pose request and one start of tracking show that the first calibration worked and
        // nothing had to be repeated.
        EXPECT_EQ(flow.poseRequests, 1);
        EXPECT_EQ(flow.trackingStarts, 1);
    }
}

// A client that calibrates without waiting for the pose the node needs: every
// calibration fails until the person takes the pose, and each failure is retried.
TEST(EventFlow, FailedCalibrationsAreRetriedUntilOneSucceeds) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_psi.oni"), kNeedPose), "");
    EventLog log(rig.user);
    CalibrationFlow flow(rig.user, Style::Older, /*skipPose=*/true);
    playToEnd(rig);

    const Strings older = EventLog::about(log.older, 1);
    // Must stay fatal and ahead of the subtraction below: the size is unsigned, so with fewer than
    // three entries older.size() - 3 would wrap round to a huge number of failures.
    ASSERT_GE(older.size(), 6u) << EventLog::describe(log.older);
    EXPECT_EQ(older.front(), "new");
    // Three entries are fixed: "new" and the start and end of the calibration that succeeds. Each
    // failure adds two, so 9 entries give (9 - 3) / 2 = 3 failures. An even size is rounded down
    // and then fails the comparison with the expected list, whose length is odd.
    const std::size_t failures = (older.size() - 3) / 2;
    // Two failures are the least that show a retry being retried in its turn.
    EXPECT_GE(failures, 2u);
    Strings expected{"new"};
    Strings completions;
    for (std::size_t i = 0; i < failures; ++i) {
        expected.insert(expected.end(), {"calibration start", "calibration end failed"});
        // The older callbacks only tell success from failure, while the newer ones carry a status:
        // 11 for these failures, 9 for the aborted calibration in the next test and 0 for success.
        completions.insert(completions.end(), {"calibration start", "calibration complete 11"});
    }
    expected.insert(expected.end(), {"calibration start", "calibration end ok"});
    completions.insert(completions.end(), {"calibration start", "calibration complete 0"});
    EXPECT_EQ(older, expected) << EventLog::describe(log.older);
    EXPECT_EQ(EventLog::about(log.newer, 1), completions) << EventLog::describe(log.newer);
    EXPECT_GE(EventLog::frameOf(log.older, "calibration end ok", 1), kPsiArmsUpFrame);
    // Each failure costs one request and the success one more, so 3 failures make 4 requests.
    EXPECT_EQ(flow.requests, static_cast<int>(failures) + 1);
    EXPECT_EQ(flow.trackingStarts, 1);
}

// An aborted calibration ends as a failed one with the next frame; the client's
// retry then succeeds.
TEST(EventFlow, AnAbortedCalibrationEndsAsFailed) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    EventLog log(rig.user);
    CalibrationFlow flow(rig.user, Style::Newer);
    bool aborted = false;
    log.onEvent = [&](const EventLog::Event& e) {
        // The flag lets only the first calibration be aborted. Without it the retry would be
        // aborted as well and no calibration could ever succeed.
        if (e.what == "calibration start" && !aborted) {
            aborted = true;
            EXPECT_EQ(rig.user.GetSkeletonCap().AbortCalibration(e.user), XN_STATUS_OK);
            // The user stops calibrating at once, inside the handler, although the end of the
            // calibration is only reported with the next frame.
            EXPECT_FALSE(rig.user.GetSkeletonCap().IsCalibrating(e.user));
        }
    };
    playToEnd(rig);
    EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "calibration start", "calibration end failed",
                                                      "calibration start", "calibration end ok", "lost"}))
        << EventLog::describe(log.older);
    EXPECT_EQ(EventLog::about(log.newer, 1), (Strings{"calibration start", "calibration complete 9",
                                                      "calibration start", "calibration complete 0"}))
        << EventLog::describe(log.newer);
    // The log holds two starts and the relation is to the first: aborted in frame 31, the
    // calibration completes with 9 in frame 32.
    EXPECT_EQ(EventLog::frameOf(log.newer, "calibration complete 9", 1),
              EventLog::frameOf(log.newer, "calibration start", 1) + 1);
}

// Handlers query the node and command it while OpenNI raises its events.
TEST(EventFlow, HandlersMayCallBackIntoTheNode) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    EventLog log(rig.user);
    xn::UserGenerator& user = rig.user;
    Strings seen;
    // There is no CalibrationFlow in this test. The handler itself requests the calibration and
    // starts the tracking, so these calls are also what brings about the later events.
    log.onEvent = [&](const EventLog::Event& e) {
        if (e.what == "new") {
            XnUserID ids[15];
            // Goes in as the room in ids and comes back as the number of ids written, so only ids
            // up to ids + count may be read.
            XnUInt16 count = 15;
            EXPECT_EQ(user.GetUsers(ids, count), XN_STATUS_OK);
            EXPECT_NE(std::find(ids, ids + count, e.user), ids + count);
            XnPoint3D com;
            EXPECT_EQ(user.GetCoM(e.user, com), XN_STATUS_OK);
            EXPECT_GT(com.Z, 500);
            const LabelMap pixels = userPixels(user, e.user);
            EXPECT_EQ(pixels.status, XN_STATUS_OK);
            EXPECT_GT(pixels.count(static_cast<XnLabel>(e.user)), 1000u);
            // The map was asked for one user, so every labelled pixel has to carry that user's
            // label.
            EXPECT_EQ(pixels.count(static_cast<XnLabel>(e.user)), pixels.labelled());
            EXPECT_EQ(user.GetSkeletonCap().RequestCalibration(e.user, TRUE), XN_STATUS_OK);
            // The request takes effect inside the handler, before the frame's update is over.
            EXPECT_TRUE(user.GetSkeletonCap().IsCalibrating(e.user));
            seen.push_back(e.what);
        } else if (e.what == "calibration end ok") {
            EXPECT_TRUE(user.GetSkeletonCap().IsCalibrated(e.user));
            EXPECT_EQ(user.GetSkeletonCap().StartTracking(e.user), XN_STATUS_OK);
            EXPECT_TRUE(user.GetSkeletonCap().IsTracking(e.user));
            XnSkeletonJointPosition head;
            EXPECT_EQ(user.GetSkeletonCap().GetSkeletonJointPosition(e.user, XN_SKEL_HEAD, head), XN_STATUS_OK);
            EXPECT_GT(head.fConfidence, 0);
            // Started and stopped at once: the point is that both commands are accepted during an
            // event, not that a pose is found.
            EXPECT_EQ(user.GetPoseDetectionCap().StartPoseDetection("Psi", e.user), XN_STATUS_OK);
            EXPECT_EQ(user.GetPoseDetectionCap().StopPoseDetection(e.user), XN_STATUS_OK);
            seen.push_back(e.what);
        } else if (e.what == "lost") {
            XnPoint3D com;
            // By the time the loss is reported the user is already gone, so a handler can no
            // longer ask for the last position and has to have kept it itself.
            EXPECT_EQ(user.GetCoM(e.user, com), XN_STATUS_NO_SUCH_USER);
            EXPECT_EQ(user.GetNumberOfUsers(), 0);
            seen.push_back(e.what);
        }
    };
    playToEnd(rig);
    // Proves that all three branches ran, once each and in order. The expectations inside the
    // handler would otherwise pass by never being reached.
    EXPECT_EQ(seen, (Strings{"new", "calibration end ok", "lost"})) << EventLog::describe(log.older);
}

// Subscribers to new and lost users that leave, remove others and join while
// OpenNI raises the event: removed ones hear nothing more, new ones hear only
// later events.
struct Subscriber {
    // Borrowed from the rig and needed before subscribe(). The rig has to outlive the
    // subscription.
    xn::UserGenerator* user = nullptr;
    // Null while not subscribed, which makes unsubscribe() harmless when it is called twice or
    // without a subscription.
    XnCallbackHandle handle = nullptr;
    Strings heard;
    // Optional. It receives the subscriber itself, so a reaction can unsubscribe its owner without
    // capturing it.
    std::function<void(Subscriber&, const std::string&)> react;

    // OpenNI keeps this object's address as the cookie, so a subscriber must not be moved or
    // destroyed while subscribed. Call it once per unsubscribe(), since a second call would
    // overwrite the handle needed to remove the first registration.
    void subscribe() { user->RegisterUserCallbacks(onNew, onLost, this, handle); }
    void unsubscribe() {
        if (handle != nullptr) user->UnregisterUserCallbacks(handle);
        handle = nullptr;
    }
    static void XN_CALLBACK_TYPE onNew(xn::UserGenerator&, XnUserID, void* c) { static_cast<Subscriber*>(c)->hear("new"); }
    static void XN_CALLBACK_TYPE onLost(xn::UserGenerator&, XnUserID, void* c) { static_cast<Subscriber*>(c)->hear("lost"); }
    void hear(const std::string& what) {
        // Recorded before reacting, so a subscriber that leaves in its reaction still shows the
        // event that made it leave.
        heard.push_back(what);
        if (react) react(*this, what);
    }
};

TEST(EventFlow, SubscribersMayLeaveAndJoinDuringAnEvent) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    // Declared after the rig and so destroyed before it. Any subscriber still registered at the
    // end of the test has to be taken off by then.
    Subscriber leaver, remover, removed, joiner, bystander;
    for (Subscriber* s : {&leaver, &remover, &removed, &joiner, &bystander}) s->user = &rig.user;
    leaver.react = [](Subscriber& self, const std::string&) { self.unsubscribe(); };
    remover.react = [&](Subscriber&, const std::string& what) {
        // Only the first event changes the subscriptions. Acting on "lost" too would subscribe
        // joiner a second time.
        if (what != "new") return;
        removed.unsubscribe();
        joiner.subscribe();
    };
    leaver.subscribe();
    remover.subscribe();
    // Registered after remover, so that remover's reaction can take it off before its own turn in
    // the same event. The bystander comes last to show that changes ahead of it do not make it
    // miss its turn.
    removed.subscribe();
    bystander.subscribe();
    playToEnd(rig);
    EXPECT_EQ(leaver.heard, Strings{"new"});
    EXPECT_EQ(remover.heard, (Strings{"new", "lost"}));
    EXPECT_EQ(removed.heard, Strings{});
    // It joined while "new" was being raised, so that event must not reach it any more.
    EXPECT_EQ(joiner.heard, Strings{"lost"});
    EXPECT_EQ(bystander.heard, (Strings{"new", "lost"}));
    for (Subscriber* s : {&remover, &joiner, &bystander}) s->unsubscribe();
}

// Frames of the walk-through fed to a mock depth node; once the person is a user,
// the depth node switches to 320x240: the user is lost and tracking starts over.
TEST(EventFlow, ANewFrameSizeLosesTheUsersOfTheOldOne) {
    PlaybackRig source;
    ASSERT_EQ(source.open(scenePath("ut_walk_through.oni")), "");
    MockDepthRig rig;
    ASSERT_EQ(rig.open(), "");
    EventLog log(rig.user);
    std::vector<uint16_t> frame(640 * 480);
    // The user count is tested first, so the source is not advanced once somebody is found and
    // frame keeps the last picture pushed, which is scaled down below.
    while (rig.user.GetNumberOfUsers() == 0 && source.next()) {
        const XnDepthPixel* depth = source.depth.GetDepthMap();
        frame.assign(depth, depth + frame.size());
        ASSERT_EQ(rig.push(frame), XN_STATUS_OK);
    }
    // Also catches the recording running out before anybody became a user, which ends the loop as
    // well.
    ASSERT_EQ(EventLog::about(log.older, 1), Strings{"new"});

    XnMapOutputMode modes[2] = {{640, 480, 30}, {320, 240, 30}};
    // The mock node has to list both modes before it is switched to the second one.
    rig.depth.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 2);
    rig.depth.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(modes), modes);
    ASSERT_EQ(rig.depth.SetMapOutputMode(modes[1]), XN_STATUS_OK);
    std::vector<uint16_t> small(320 * 240);
    // Takes every second pixel of every second row: small pixel (100, 50), index 16100, comes from
    // (200, 100), index 64200. The person is still in the picture, so the loss comes from the new
    // size and not from an empty view.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) small[y * 320 + x] = frame[(2 * y) * 640 + 2 * x];
    ASSERT_EQ(rig.push(small), XN_STATUS_OK);
    // One frame of the new size is enough to lose the user, and the same frame must not bring a
    // new one.
    EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "lost"}));
    EXPECT_EQ(EventLog::frameOf(log.older, "lost", 1), rig.user.GetFrameID());
    EXPECT_EQ(rig.user.GetNumberOfUsers(), 0);
    const LabelMap labels = userPixels(rig.user, 0);
    EXPECT_EQ(labels.width, 320u);
    EXPECT_EQ(labels.height, 240u);
    EXPECT_EQ(labels.labelled(), 0u);
}

// More than fifteen people in view: the node reports fifteen of them at most.
TEST(EventFlow, NeverMoreThanFifteenUsers) {
    std::vector<scenes::TruthFrame> truth;
    std::string error;
    ASSERT_TRUE(scenes::readTruthFile(scenePath("ut_crowd.truth"), &truth, &error)) << error;
    PlaybackRig rig;
    ASSERT_EQ(rig.open(scenePath("ut_crowd.oni")), "");
    EventLog log(rig.user);
    std::set<XnUserID> everSeen;
    int most = 0, mostInView = 0, framesAtTheCap = 0;
    while (rig.next()) {
        const XnUInt32 frame = rig.depth.GetFrameID();
        // Frame numbers start at 1 and truth at index 0, so frame 300 reads truth[299]. The check
        // keeps that index inside the list.
        ASSERT_LE(frame, truth.size());
        // People with 800 visible pixels or fewer, such as those mostly hidden behind others, are
        // not counted as in view.
        const auto inView = std::count_if(truth[frame - 1].persons.begin(), truth[frame - 1].persons.end(),
                                          [](const scenes::PersonTruth& p) { return p.visiblePixels > 800; });
        mostInView = std::max<int>(mostInView, static_cast<int>(inView));
        XnUserID ids[20];
        // Room for more than the cap, so that a sixteenth user would show in the count and not be
        // cut off by the array.
        XnUInt16 count = 20;
        ASSERT_EQ(rig.user.GetUsers(ids, count), XN_STATUS_OK);
        EXPECT_LE(count, 15);
        EXPECT_EQ(count, rig.user.GetNumberOfUsers());
        most = std::max<int>(most, count);
        everSeen.insert(ids, ids + count);
        if (count == 15) {
            ++framesAtTheCap;
            // With less room than users the call still succeeds and fills just the five places.
            // ids is overwritten here, after its full content went into everSeen.
            XnUInt16 room = 5;
            ASSERT_EQ(rig.user.GetUsers(ids, room), XN_STATUS_OK);
            EXPECT_EQ(room, 5);
        }
    }
    EXPECT_EQ(most, 15);
    // Shows that the scene really offered more than fifteen people, so that the limit reached
    // above is the node's and not the recording's.
    EXPECT_GT(mostInView, 15);
    EXPECT_GE(framesAtTheCap, 10);
    // Collected over the whole recording: people come and go, but their ids have to stay within 1
    // to 15.
    for (XnUserID id : everSeen) {
        EXPECT_GE(id, 1u);
        EXPECT_LE(id, 15u);
    }
    for (const EventLog::Event& e : log.older) EXPECT_LE(e.user, 15u) << e.what;
}

}  // namespace
}  // namespace usertracker_module_test
