// Calibration and pose detection as a client drives them: start and end events,
// success when the body can be measured, failure and retry when it cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GeneratedScene.h"
#include "Harness.h"

namespace {

using fixture::Arm;
using fixture::Figure;
using fixture::Harness;
using fixture::playScene;
using fixture::Scene;
using usertracker::Joint;
using usertracker::TrackerEvent;
using Kind = usertracker::TrackerEvent::Kind;
using usertracker::UserId;

constexpr float kFloor = -1000.0f;

// A scene with a single person, so that a test can take the first entry of users() as its subject.
// The defaults give an adult with both arms down.
Scene one(float x, float z, Arm left = Arm::Down, Arm right = Arm::Down, float height = 1750) {
    Scene s;
    s.people.push_back(fixture::standingPerson(x, z, height, left, right, kFloor));
    return s;
}

// What happened to one user, without the progress reported every frame.
std::vector<Kind> kindsFor(const Harness& h, UserId id) {
    std::vector<Kind> out;
    for (const auto& e : h.events()) {
        const Kind k = e.event.kind;
        // Progress events are dropped because their number varies with the frames a step takes;
        // what remains keeps its order and can be compared with an exact list.
        if (e.event.user == id && k != Kind::PoseInProgress && k != Kind::CalibrationInProgress) out.push_back(k);
    }
    return out;
}

// One user, whose calibration ended within a second (30 frames) of its being found.
void expectOneUserCalibratedWithinASecond(Harness& h, UserId* id) {
    // A failed ASSERT returns from this helper only, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The size is checked before the first user is read.
    ASSERT_EQ(h.tracker().users().size(), 1u);
    *id = h.tracker().users()[0];
    const int newUser = h.firstFrameOf(Kind::NewUser, *id);
    const int end = h.firstFrameOf(Kind::CalibrationEnd, *id);
    // An event that never came must be caught here: with a new user at frame 5 and an end of -1,
    // the difference of -6 would pass the limit below.
    ASSERT_GE(newUser, 0);
    ASSERT_GE(end, 0);
    // The first end counts, successful or not: a user found at frame 8 may have it at frame 38 at
    // the latest. Callers check success themselves.
    EXPECT_LE(end - newUser, 30);
}

// One run of the calibration flow: sceneAt gives the scene for a frame number, and needPose both
// sets the configuration and selects the events expected.
struct FlowCase {
    // GoogleTest finds this through the argument's type and prints the case by its name instead of
    // its raw bytes.
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<Scene(int)> sceneAt;
    bool needPose;
};

class CalibrationSucceeds : public ::testing::TestWithParam<FlowCase> {};

// New user, calibration start, calibration end with success within a second, tracking.
TEST_P(CalibrationSucceeds, WithinOneSecondOfTheNewUser) {
    usertracker::TrackerConfig config;
    config.needPoseForCalibration = GetParam().needPose;
    Harness h(config);
    h.run(60, GetParam().sceneAt);
    UserId id = 0;
    ASSERT_NO_FATAL_FAILURE(expectOneUserCalibratedWithinASecond(h, &id));
    EXPECT_EQ(h.countOf(Kind::CalibrationEnd), 1);
    std::vector<Kind> expected = {Kind::NewUser, Kind::CalibrationStart, Kind::CalibrationEnd};
    if (GetParam().needPose) expected = {Kind::NewUser, Kind::PoseDetected, Kind::CalibrationStart, Kind::CalibrationEnd};
    // The whole sequence is compared, so a second NewUser, a retry, a LostUser or an OutOfPose
    // would fail the test as well.
    EXPECT_EQ(kindsFor(h, id), expected);
    // Looks at the last event of the whole run, progress included. The helper has already found a
    // calibration end, so the list is not empty and the index cannot wrap.
    EXPECT_TRUE(h.events()[h.events().size() - 1].event.success);
    EXPECT_TRUE(h.tracker().isCalibrated(id));
    EXPECT_TRUE(h.tracker().isTracking(id));
    EXPECT_FALSE(h.tracker().isCalibrating(id));
    EXPECT_GT(h.tracker().joint(id, Joint::Head).confidence, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, CalibrationSucceeds,
    ::testing::Values(FlowCase{"ArmsDown", [](int) { return one(0, 2600); }, false},
                      FlowCase{"Child", [](int) { return one(300, 2200, Arm::Down, Arm::Down, 1200); }, false},
                      FlowCase{"PsiPoseWhenNeeded", [](int) { return one(0, 2600, Arm::Psi, Arm::Psi); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calibration, FailsWhileTheBodyIsCutByTheImageEdgeAndRetriesUntilItIsNot) {
    // The default harness plays the client and asks for calibration again after a failure; the
    // test itself sends no command. At 20 a frame x is -1260 at frame 22 and stays at -1250 from
    // frame 23, leaving 57 of the 80 frames for failed attempts.
    Harness h;
    // Steps in from the left and stops with half the body outside the image for two
    // seconds (a still half body from the first frame is no person's evidence), then
    // comes fully into view.
    h.run(80, [](int f) { return one(std::min(-1700.0f + 20.0f * f, -1250.0f), 2200); });
    ASSERT_EQ(h.tracker().users().size(), 1u);
    const UserId id = h.tracker().users()[0];
    // Two ends or more show that a failure is followed by another attempt; the loop then requires
    // that none of them succeeded.
    EXPECT_GE(h.countOf(Kind::CalibrationEnd), 2);
    for (const auto& e : h.events()) {
        if (e.event.kind == Kind::CalibrationEnd) {
            EXPECT_FALSE(e.event.success);
        }
    }
    EXPECT_FALSE(h.tracker().isTracking(id));
    EXPECT_EQ(h.tracker().joint(id, Joint::Head).confidence, 0.0f);

    // The scene function gets the harness's running frame number, so the second walk counts from
    // here. At 60 a frame it covers the 1250 to the middle in 21 frames, and the rest of the 40
    // are spent standing in full view.
    const int moved = h.frame();
    h.run(40, [&](int f) { return one(std::min(-1250.0f + 60.0f * (f - moved), 0.0f), 2200); });
    EXPECT_TRUE(h.tracker().isTracking(id));
    // Still one user, and tracked under the id taken before the walk: the failures did not cost
    // the person their identity.
    EXPECT_EQ(h.tracker().users().size(), 1u);
}

// A person seated still on a chair from the first frame, the thighs towards the sensor
// and the chair's back behind: the head is found above the trunk, however many ends the
// seat adds below it, so the first calibration succeeds, soon after the user is found.
struct SeatedCase {
    // One seat in the scene language. The text holds only the lines that differ; the test puts the
    // duration and the room in front. In each case the sitter is 150 nearer than the seat (2150
    // against 2300 in Chair) and sits at its height, 450.
    friend void PrintTo(const SeatedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* scene;
};

class SeatedOnAChair : public ::testing::TestWithParam<SeatedCase> {};

TEST_P(SeatedOnAChair, CalibratesAtTheFirstTry) {
    Harness h;
    playScene(std::string("duration 3\nroom width 6000 depth 5000 height 2700\n") + GetParam().scene, h,
              [](int) { return true; });
    UserId id = 0;
    ASSERT_NO_FATAL_FAILURE(expectOneUserCalibratedWithinASecond(h, &id));
    // A retry would raise a second start, so one start together with tracking means that the first
    // attempt succeeded.
    EXPECT_EQ(h.countOf(Kind::CalibrationStart), 1);
    EXPECT_TRUE(h.tracker().isTracking(id));
}

// The seat's legs, base or arms are of the body's piece (seated still from the first
// frame, nothing tells them apart), and add ends below the trunk.
INSTANTIATE_TEST_SUITE_P(
    Generated, SeatedOnAChair,
    ::testing::Values(SeatedCase{"Chair", "seed 21\nsensor height 1000\nchair seat at 100 2300 seat 450\n"
                                          "person sitter height 1750 build 1.05\n"
                                          "key sitter 0 pos 100 2150 face 0 sit 450 right down\n"},
                      SeatedCase{"OfficeChair", "seed 310\nsensor height 1000\nofficechair seat at 100 2550 seat 450\n"
                                                "person sitter height 1750 build 1.05\n"
                                                "key sitter 0 pos 100 2400 face 0 sit 450 right down\n"},
                      SeatedCase{"Armchair", "seed 317\nsensor height 1000\narmchair seat at 100 2150 seat 450\n"
                                             "person sitter height 1750 build 1.05\n"
                                             "key sitter 0 pos 100 2000 face 0 sit 450 right down\n"},
                      SeatedCase{"OfficeChairSensorPitched",
                                 "seed 333\nsensor height 1000 pitch 10\nofficechair seat at 100 2150 seat 450\n"
                                 "person sitter height 1750 build 1.05\n"
                                 "key sitter 0 pos 100 2000 face 0 sit 450 right down\n"},
                      SeatedCase{"ChairHandsOnTheThighsMirrored",
                                 "seed 354\nsensor height 1000 mirror on\nchair seat at 100 2550 seat 450\n"
                                 "person sitter height 1750 build 1.05\n"
                                 "key sitter 0 pos 100 2400 face 0 sit 450 left 10 10 80 10 right 10 10 80 10\n"},
                      SeatedCase{"ChairHandsOnTheThighsSensorHigher",
                                 "seed 377\nsensor height 1200 pitch 15\nchair seat at 100 2150 seat 450\n"
                                 "person sitter height 1750 build 1.05\n"
                                 "key sitter 0 pos 100 2000 face 0 sit 450 left 10 10 80 10 right 10 10 80 10\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calibration, NoPoseNoCalibrationWhenThePoseIsNeeded) {
    usertracker::TrackerConfig config;
    config.needPoseForCalibration = true;
    Harness h(config);
    // Sixty frames are as long as the successful flows get, so the missing calibration comes from
    // the missing pose and not from too short a run.
    h.run(60, [](int) { return one(0, 2600); });
    ASSERT_EQ(h.tracker().users().size(), 1u);
    EXPECT_EQ(h.countOf(Kind::PoseDetected), 0);
    EXPECT_EQ(h.countOf(Kind::CalibrationStart), 0);
    // Taking the pose starts the flow.
    h.run(30, [](int) { return one(0, 2600, Arm::Psi, Arm::Psi); });
    // The pose is held for all 30 frames but reported once, on being taken.
    EXPECT_EQ(h.countOf(Kind::PoseDetected), 1);
    EXPECT_TRUE(h.tracker().isTracking(h.tracker().users()[0]));
}

TEST(Calibration, OutOfPoseIsReportedWhileStillDetecting) {
    // With false the harness sends no commands for the client, so only the calls made here start
    // anything.
    Harness h({}, false);
    h.run(10, [](int) { return one(0, 2600); });
    ASSERT_EQ(h.tracker().users().size(), 1u);
    const UserId id = h.tracker().users()[0];
    // Detection is asked for by user id, so the ten frames before must already have produced the
    // user.
    h.tracker().startPoseDetection(id);
    h.run(15, [](int) { return one(0, 2600, Arm::Psi, Arm::Psi); });
    h.run(10, [](int) { return one(0, 2600, Arm::Side, Arm::Down); });
    // Detection goes on after the pose is found, which is why leaving it is reported. No
    // calibration start appears, since nobody asked for one.
    EXPECT_EQ(kindsFor(h, id), (std::vector<Kind>{Kind::NewUser, Kind::PoseDetected, Kind::OutOfPose}));
}

TEST(Calibration, UserLostWhileCalibratingEndsTheCalibrationFirst) {
    Harness h({}, false);
    h.run(10, [](int) { return one(0, 2600); });
    const UserId id = h.tracker().users()[0];
    h.tracker().requestCalibration(id, true);
    // A single frame lets the calibration begin without giving it time to finish before the person
    // disappears.
    h.step(one(0, 2600));
    h.run(30, [](int) { return Scene{}; });  // gone at once
    const std::vector<Kind> kinds = kindsFor(h, id);
    // Guards the index below, which would wrap around on a list of fewer than two. Three is the
    // least possible here: the new user, the calibration's end and the loss.
    ASSERT_GE(kinds.size(), 3u);
    // The end must come just before the loss, so a client can close its calibration while the id
    // still means something to it.
    EXPECT_EQ(kinds[kinds.size() - 2], Kind::CalibrationEnd);
    EXPECT_EQ(kinds.back(), Kind::LostUser);
}

TEST(Calibration, CommandsForUnknownUsersDoNothing) {
    Harness h({}, false);
    h.run(10, [](int) { return one(0, 2600); });
    // None of these ids may be the one user present: 0 is what a track without a user carries, and
    // the others reach up to the largest 16-bit value. Every command is sent and every query must
    // answer with its empty value.
    for (UserId id : {UserId{0}, UserId{7}, UserId{15}, UserId{16}, UserId{65535}}) {
        h.tracker().requestCalibration(id, true);
        h.tracker().startTracking(id);
        h.tracker().startPoseDetection(id);
        h.tracker().abortCalibration(id);
        h.tracker().reset(id);
        EXPECT_FALSE(h.tracker().isTracking(id));
        EXPECT_FALSE(h.tracker().isCalibrating(id));
        EXPECT_EQ(h.tracker().joint(id, Joint::Head).confidence, 0.0f);
        EXPECT_EQ(h.tracker().centerOfMass(id).z, 0.0f);
    }
    // More frames, with a real user in view, so that a command wrongly kept for later would show
    // up as an event.
    h.run(5, [](int) { return one(0, 2600); });
    EXPECT_EQ(h.countOf(Kind::CalibrationStart), 0);
    EXPECT_EQ(h.countOf(Kind::PoseDetected), 0);
}

TEST(Calibration, StartTrackingNeedsACalibration) {
    Harness h({}, false);
    h.run(10, [](int) { return one(0, 2600); });
    const UserId id = h.tracker().users()[0];
    h.tracker().startTracking(id);
    h.step(one(0, 2600));
    // The early request had no calibration to work from, and a processed frame does not change
    // that.
    EXPECT_FALSE(h.tracker().isTracking(id));
    h.tracker().requestCalibration(id, true);
    h.run(15, [](int) { return one(0, 2600); });
    ASSERT_TRUE(h.tracker().isCalibrated(id));
    // Tracking is requested anew once the calibration exists; the test does not rely on the
    // earlier request being remembered.
    h.tracker().startTracking(id);
    h.step(one(0, 2600));
    EXPECT_TRUE(h.tracker().isTracking(id));
    h.tracker().stopTracking(id);
    // No frame is processed between the command and the check: stopping takes effect at once, and
    // so does the reset below, which also drops the calibration.
    EXPECT_FALSE(h.tracker().isTracking(id));
    h.tracker().reset(id);
    EXPECT_FALSE(h.tracker().isCalibrated(id));
}

}  // namespace

namespace {

// A profile with the complete list of joints it switches on; a joint missing from active is
// expected to be off.
struct ProfileCase {
    friend void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    usertracker::SkeletonProfile profile;
    std::vector<Joint> active;
};

class Profiles : public ::testing::TestWithParam<ProfileCase> {};

// Joints outside the profile are reported unknown; those in it are estimated.
TEST_P(Profiles, SelectTheJoints) {
    Harness h;
    // Set before the first frame, so that finding, calibrating and tracking the user all happen
    // under the profile.
    h.tracker().setProfile(GetParam().profile);
    h.run(20, [](int) { return one(0, 2600, Arm::Side, Arm::Down); });
    ASSERT_EQ(h.tracker().users().size(), 1u);
    const UserId id = h.tracker().users()[0];
    // Holds for None too: a user can be tracked while no joint is reported.
    ASSERT_TRUE(h.tracker().isTracking(id));
    for (int j = 0; j < usertracker::kJointCount; ++j) {
        const Joint joint = static_cast<Joint>(j);
        // Each joint is checked both ways, so one too many fails just like one missing. The flag
        // and the confidence must agree with the list.
        const bool expected = std::count(GetParam().active.begin(), GetParam().active.end(), joint) > 0;
        EXPECT_EQ(h.tracker().jointActive(joint), expected) << j;
        EXPECT_EQ(h.tracker().joint(id, joint).confidence > 0, expected) << j;
    }
}

// Both ends are included, and the joints between them follow the enum's numeric order, so
// reordering Joint would change which ones a profile case expects.
std::vector<Joint> range(Joint first, Joint last) {
    std::vector<Joint> out;
    for (int j = static_cast<int>(first); j <= static_cast<int>(last); ++j) out.push_back(static_cast<Joint>(j));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    All, Profiles,
    ::testing::Values(ProfileCase{"All", usertracker::SkeletonProfile::All, range(Joint::Head, Joint::RightFoot)},
                      ProfileCase{"Upper", usertracker::SkeletonProfile::Upper, range(Joint::Head, Joint::RightHand)},
                      ProfileCase{"Lower", usertracker::SkeletonProfile::Lower,
                                  {Joint::Torso, Joint::LeftHip, Joint::LeftKnee, Joint::LeftFoot, Joint::RightHip,
                                   Joint::RightKnee, Joint::RightFoot}},
                      ProfileCase{"HeadHands", usertracker::SkeletonProfile::HeadHands,
                                  {Joint::Head, Joint::LeftHand, Joint::RightHand}},
                      ProfileCase{"None", usertracker::SkeletonProfile::None, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
