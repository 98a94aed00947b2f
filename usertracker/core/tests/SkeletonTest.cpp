// Joint estimates against the rendered truth: scenes rendered in memory with the
// sensor model, each pose held for a second. Joints the truth shows as hidden are
// not measured (the benchmark measures them all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Renderer.h"
#include "Harness.h"
#include "usertracker/Tracker.h"

namespace {

using usertracker::Joint;
using usertracker::UserId;

constexpr int kJoints = usertracker::kJointCount;

struct PoseCase {
    friend void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* keys;       // key lines for person "p" after its start
    float maxHeadMm;        // median over the held second
    float maxHandMm;        // the better seen hand (confidence 0.5 or more)
    float maxOtherMm;       // median of every other joint
    float maxSecondHandMm = 0;  // the other hand, when it differs from maxHandMm
};

struct Errors {
    std::vector<float> perJoint[kJoints];
    int visibleFrames[kJoints] = {};  // frames in which the truth shows the joint
    int trackedFrames = 0;
    int handOrderFrames = 0, handOrderAgreed = 0;  // frames where one hand is clearly nearer
    // Median error of a joint; 0 when the truth hardly shows it (nothing to measure),
    // "infinite" when it shows but the tracker gave no estimate.
    float median(int j) const {
        if (visibleFrames[j] < 10) return 0;
        std::vector<float> v = perJoint[j];
        if (v.size() * 2 < static_cast<size_t>(visibleFrames[j])) return 1e9f;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Renders the scene, runs the program's calibration flow, and collects joint errors
// over the frames from `from` on.
Errors run(const std::string& text, int from) {
    scenes::Scene scene;
    std::string error;
    EXPECT_TRUE(scenes::parseScene(text, "fixture", &scene, &error)) << error;
    scenes::Renderer renderer(scene);
    fixture::Harness harness;  // the program's calibration flow
    usertracker::Tracker& tracker = harness.tracker();
    std::vector<uint16_t> depth(static_cast<size_t>(renderer.width()) * renderer.height());
    scenes::TruthFrame truth;
    Errors out;
    for (int i = 0; i < renderer.frameCount(); ++i) {
        renderer.renderFrame(i, depth.data(), nullptr, &truth);
        harness.step(depth.data());
        if (i < from || truth.persons.empty()) continue;
        const std::vector<UserId> users = tracker.users();
        if (users.size() != 1 || !tracker.isTracking(users[0])) continue;
        ++out.trackedFrames;
        const auto& person = truth.persons[0];
        for (int j = 0; j < kJoints; ++j) {
            const usertracker::JointEstimate e = tracker.joint(users[0], static_cast<Joint>(j));
            if (!person.joints[j].visible) continue;  // hidden joints are only guessed
            ++out.visibleFrames[j];
            if (e.confidence < 0.5f) continue;
            const scenes::Vec3 t = person.joints[j].real;
            out.perJoint[j].push_back(std::sqrt((e.position.x - t.x) * (e.position.x - t.x) +
                                                (e.position.y - t.y) * (e.position.y - t.y) +
                                                (e.position.z - t.z) * (e.position.z - t.z)));
        }
        // The program steers with the hand nearer to the sensor.
        const float truthGap = person.joints[8].real.z - person.joints[5].real.z;
        if (std::fabs(truthGap) > 100.0f) {
            const float gap = tracker.joint(users[0], Joint::RightHand).position.z -
                              tracker.joint(users[0], Joint::LeftHand).position.z;
            ++out.handOrderFrames;
            out.handOrderAgreed += (gap < 0) == (truthGap < 0);
        }
    }
    return out;
}

class JointAccuracy : public ::testing::TestWithParam<PoseCase> {};

TEST_P(JointAccuracy, HeldPose) {
    const PoseCase& c = GetParam();
    const std::string text = std::string("duration 2\nseed 5\nroom width 6000 depth 5000 height 2700\n"
                                         "person p height 1750\n") + c.keys;
    const Errors e = run(text, 35);
    ASSERT_GE(e.trackedFrames, 20) << "the person should be tracked over the held second";
    EXPECT_LE(e.median(0), c.maxHeadMm) << "head";
    EXPECT_LE(std::min(e.median(5), e.median(8)), c.maxHandMm) << "the better seen hand";
    EXPECT_LE(std::max(e.median(5), e.median(8)), c.maxSecondHandMm > 0 ? c.maxSecondHandMm : c.maxHandMm)
        << "the other hand";
    for (int j = 0; j < kJoints; ++j) {
        if (j == 0 || j == 5 || j == 8) continue;
        EXPECT_LE(e.median(j), c.maxOtherMm) << "joint " << j;
    }
    EXPECT_EQ(e.handOrderAgreed, e.handOrderFrames) << "the nearer hand";
}

INSTANTIATE_TEST_SUITE_P(
    Poses, JointAccuracy,
    ::testing::Values(
        PoseCase{"ArmsDown", "key p 0 pos 0 2600 face 0\n", 40, 60, 70},
        PoseCase{"PointingAtTheSensor", "key p 0 pos 200 2300 face 0 right down\nkey p 0.8 right point\n", 40, 60, 80},
        // The elbow of a forearm pointing at the sensor hides behind the hand: inferred.
        PoseCase{"HandInFrontOfTheChest", "key p 0 pos -200 2400 face 0 left down\nkey p 0.8 left front\n", 40, 60, 130},
        // Raised from hanging, the right forearm's elbow looks like a hand beyond the
        // right shoulder while the hanging left hand hardly shows: the sides must hold.
        PoseCase{"RightHandRaisedInFrontOfTheChest", "key p 0 pos -200 2400 face 0 right down\nkey p 0.8 right front\n",
                 40, 60, 130},
        PoseCase{"Psi", "key p 0 pos 0 2800 face 0 left down right down\nkey p 0.8 left psi right psi\n", 40, 50, 90},
        // Both arms up from the start, the fists above the head: the head is the head.
        PoseCase{"BothArmsUp", "key p 0 pos 0 3400 face 0 left up right up\n", 40, 60, 90},
        // Stepping back, still facing the sensor: the walk is no turn, the sides hold.
        PoseCase{"SteppingBack", "key p 0 pos 0 2200 face 0\nkey p 0.6 pos 0 2200\nkey p 2 pos 0 3000\n", 40, 60, 90},
        // Walking in with the back to the sensor, then standing so: the person's left is on the image's left.
        PoseCase{"BackTurned", "key p 0 pos 0 1800 face 180\nkey p 1 pos 0 2600\n", 40, 90, 90},
        // Standing with the back turned from the start; walking in so and turning round to
        // the sensor: the feet (toes in front of the shins or none) tell which way the person stands.
        PoseCase{"StandingWithTheBackTurned", "key p 0 pos 300 2600 face 180\n", 40, 90, 90},
        PoseCase{"TurningRoundToTheSensor",
                 "key p 0 pos 0 2400 face 180\nkey p 0.6 pos 0 3000\nkey p 0.7 face 180\nkey p 1 face 0\n", 40, 60,
                 90},
        // Turning round to face away, too near for the feet to show: the trunk turns
        // through the side view. Elbows seen from behind hide their bend.
        PoseCase{"TurningAwayNearTheSensor", "key p 0 pos 0 2000 face 0\nkey p 0.3 face 0\nkey p 0.9 face 180\n", 40,
                 60, 150},
        PoseCase{"FarAway", "key p 0 pos 300 3800 face 0 right down\nkey p 0.8 right point\n", 40, 70, 90},
        // Walking across, the far arm swings in and out behind the body: its hand is
        // often only inferred.
        PoseCase{"WalkingAcross", "key p 0 pos -900 2700 face 90\nkey p 2 pos 900 2700\n", 50, 90, 110, 280},
        // Stepping sideways while facing the sensor: the trunk, seen as wide as from the
        // front, is square to the sensor whatever way the walk goes.
        PoseCase{"SideStepsFacingTheSensor", "key p 0 pos -700 2700 face 0\nkey p 2 pos 700 2700\n", 40, 70, 90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JointAccuracy, ChildAndTallAdultKeepTheirProportions) {
    for (const char* height : {"1200", "1950"}) {
        const std::string text = std::string("duration 2\nseed 9\nroom width 6000 depth 5000 height 2700\nperson p height ") +
                                 height + "\nkey p 0 pos 0 2700 face 0 right down\nkey p 0.8 right point\n";
        const Errors e = run(text, 35);
        ASSERT_GE(e.trackedFrames, 20) << height;
        EXPECT_LE(e.median(0), 45) << height;
        EXPECT_LE(e.median(8), 60) << height;
        EXPECT_LE(e.median(2), 60) << height;
    }
}

// Standing behind a desk with the floor out of view, the body seems to end at the
// desk's edge; its measures must not shrink to what shows above it.
TEST(JointAccuracy, BehindADeskWithTheFloorHidden) {
    const std::string text =
        "duration 1.5\nseed 81\nroom width 6000 depth 5000 height 2700\nbox desk at 0 1900 size 1400 750 700\n"
        "box cupboard at 900 2600 size 800 2000 600\nperson p height 1700\nkey p 0 pos -200 2800 face 0\n";
    const Errors e = run(text, 5);
    ASSERT_GE(e.trackedFrames, 20);
    EXPECT_LE(e.median(0), 60) << "head";
    EXPECT_LE(e.median(2), 80) << "torso";
    for (int j : {3, 6}) EXPECT_LE(e.median(j), 80) << "shoulder " << j;
}

// A joint the image hides is not measured, whatever the body's outline beside it
// suggests: one side behind a cupboard's edge after a step sideways; a child seated
// at a desk near the sensor, the hands under the desk (the chair's back beside the
// shoulders is no hand); an adult in an armchair at a desk near the sensor, the arms
// down, the hands under the desk top (the arms' visible ends stop at its edge, the
// desk at about their depth); a broad man standing still at the image's side edge, his
// middle on it (what lies beyond the edge is not seen, though the fit of the half
// in view places it inside). Judged from `from` on.
struct HiddenCase {
    friend void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* scene;
    int from;
};

class HiddenJoints : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenJoints, AreNeverMeasured) {
    const HiddenCase& c = GetParam();
    scenes::Scene scene;
    std::string error;
    ASSERT_TRUE(scenes::parseScene(c.scene, "fixture", &scene, &error)) << error;
    scenes::Renderer renderer(scene);
    fixture::Harness harness;
    usertracker::Tracker& tracker = harness.tracker();
    const size_t pixels = static_cast<size_t>(renderer.width()) * renderer.height();
    std::vector<uint16_t> depth(pixels);
    std::vector<uint8_t> owners(pixels);
    scenes::TruthFrame truth;
    int tracked = 0, hidden = 0, hiddenAtFull = 0;
    for (int i = 0; i < renderer.frameCount(); ++i) {
        renderer.renderFrame(i, depth.data(), nullptr, &truth, owners.data());
        harness.step(depth.data());
        const std::vector<UserId> users = tracker.users();
        if (i < c.from || truth.persons.empty() || users.size() != 1 || !tracker.isTracking(users[0])) continue;
        ++tracked;
        for (int j = 0; j < kJoints; ++j) {
            const scenes::JointTruth& t = truth.persons[0].joints[j];
            const int x = static_cast<int>(std::lround(t.projective.x)), y = static_cast<int>(std::lround(t.projective.y));
            const bool onItsBody = x >= 0 && y >= 0 && x < renderer.width() && y < renderer.height() &&
                                   owners[static_cast<size_t>(y) * renderer.width() + x] == truth.persons[0].id;
            if (t.visible || onItsBody) continue;
            ++hidden;
            hiddenAtFull += tracker.joint(users[0], static_cast<Joint>(j)).confidence >= 1.0f;
        }
    }
    ASSERT_GE(tracked, 30);
    ASSERT_GT(hidden, 0) << "something hides part of the body";
    EXPECT_EQ(hiddenAtFull, 0) << "of " << hidden << " hidden joints";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, HiddenJoints,
    ::testing::Values(
        HiddenCase{"BehindACupboardsEdge",
                   "duration 4\nseed 81\nroom width 6000 depth 5000 height 2700\nbox cupboard at 900 2600 size 800 2000 600\n"
                   "person p height 1700\nkey p 0 pos -200 2800 face 0\nkey p 1 pos -200 2800\nkey p 2 pos 450 2900\n",
                   75},
        HiddenCase{"ChildOnAChairAtADesk",
                   "duration 3\nseed 17\nsensor height 1120\nroom width 7000 depth 6500 height 2500\n"
                   "table desk at 0 460 size 1400 640 700\nmonitor screen at 0 -60 yaw 180 lift 640\n"
                   "chair seat at 0 1170 seat 434\nperson p height 1110\nkey p 0 pos 0 1115 face 0 sit 434\n",
                   15},
        HiddenCase{"InAnArmchairAtADeskNearTheSensor",
                   "duration 3\nseed 673097\nsensor height 1120 pitch 12\nroom width 5530 depth 4760 height 2400\n"
                   "table desk at 0 488 size 1348 708 691\nmonitor screen at 0 -60 yaw 180 lift 708\n"
                   "armchair seat at 0 1043 seat 455\nperson p height 1538 build 1.16 sway 13\n"
                   "key p 0 pos 0 1033 face 4 sit 455 right down left down\n",
                   15},
        HiddenCase{"CutByTheImagesSideEdge",
                   "duration 3\nseed 107\nsensor height 1100\nroom width 7500 depth 6000 height 2800\n"
                   "person e height 1950 build 1.3 sway 6\nkey e 0 pos 2000 3600 face -15\n",
                   15}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
