// Keyframed motion and the articulated body it poses.
#include "Body.h"
#include "Motion.h"
#include "SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using scenes::kJointCount;
using scenes::Vec3;
using scenes::testing::sceneFrom;

float distance(Vec3 a, Vec3 b) { return scenes::length(a - b); }

// Each key names only some channels, so position and facing run over different spans: position
// from 1 to 3 s, facing from 1 to 5 s. A key that leaves a channel out must not act as a stop for
// it.
TEST(Motion, InterpolatesEachChannelOnItsOwn) {
    const scenes::Scene s = sceneFrom(
        "duration 10\nperson a height 1600\n"
        "key a 1 pos 0 2000 face 0\n"
        "key a 3 pos 1000 3000\n"
        "key a 5 face 100\n");
    const scenes::Person& p = s.persons[0];
    // The expected position and facing at time t; y is not checked.
    struct Case { double t; float x, z, facing; };
    const Case cases[] = {
        {0.0, 0, 2000, 0},            // before the first key: held
        {2.0, 500, 2500, 15.625f},    // positions linear; facing a quarter of the way, smoothstep(0.25) = 0.15625
        {3.0, 1000, 3000, 50},        // halfway
        {4.0, 1000, 3000, 84.375f},   // smoothstep(0.75)
        {9.0, 1000, 3000, 100},       // after the last key: held
    };
    // The time is printed with a failure, to tell which row of the table broke.
    for (const Case& c : cases) {
        const scenes::BodyState b = scenes::sampleMotion(p, c.t);
        EXPECT_NEAR(b.position.x, c.x, 1e-3) << c.t;
        EXPECT_NEAR(b.position.z, c.z, 1e-3) << c.t;
        EXPECT_NEAR(b.facing, c.facing, 1e-3) << c.t;
    }
}

// The walk covers 2400 mm between 1 and 3.5 s, which is 960 mm/s, with a stand before and after
// it.
TEST(Motion, GaitFollowsWalkingSpeed) {
    // 1600 mm tall: full stride at 960 mm/s, one cycle per 1200 mm.
    const scenes::Scene s = sceneFrom("duration 10\nperson a height 1600\nkey a 0 pos 0 2000\nkey a 1 pos 0 2000\n"
                                      "key a 3.5 pos 2400 2000\nkey a 6 pos 2400 2000\n");
    const scenes::Person& p = s.persons[0];
    // Compared exactly, as someone standing still must show no trace of a stride.
    EXPECT_EQ(scenes::sampleMotion(p, 0.5).gaitAmount, 0.f);
    EXPECT_NEAR(scenes::sampleMotion(p, 2.0).gaitAmount, 1.f, 1e-4);
    // One second into the walk 960 mm are covered, 0.8 of a cycle.
    EXPECT_NEAR(scenes::sampleMotion(p, 2.0).gaitPhase, 960.f / 1200.f, 1e-4);
    EXPECT_EQ(scenes::sampleMotion(p, 5.0).gaitAmount, 0.f);
    // The phase counts whole cycles and does not wrap: 2400 mm are 2 cycles. It keeps that value
    // once the walk has ended.
    EXPECT_NEAR(scenes::sampleMotion(p, 5.0).gaitPhase, 2.f, 1e-4);
    // Just 0.1 s after setting off the stride must be growing, neither absent nor full.
    const float starting = scenes::sampleMotion(p, 1.1).gaitAmount;
    EXPECT_GT(starting, 0.f);
    EXPECT_LT(starting, 1.f);
}

// The person's own left appears on the image's right when they face the sensor.
TEST(Body, LeftAndRightAreThePersonsOwn) {
    // The two numbers give the direction from the right joint to the left one, as a sign along x
    // or z.
    struct Case { float facing; float leftMinusRightX, leftMinusRightZ; };
    // Facing the sensor (0), the own left lies at larger x; turned by 90 degrees, it lies farther
    // from the sensor.
    const Case cases[] = {{0, 1, 0}, {180, -1, 0}, {90, 0, 1}, {-90, 0, -1}};
    for (const Case& c : cases) {
        const scenes::Scene s =
            sceneFrom("duration 1\nperson a\nkey a 0 pos 0 2500 face " + std::to_string(c.facing) + "\n");
        const scenes::Skeleton k =
            scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], 0), -s.sensorHeight);
        for (auto [l, r] : {std::pair{scenes::kLeftShoulder, scenes::kRightShoulder},
                            std::pair{scenes::kLeftHip, scenes::kRightHip}}) {
            const Vec3 d = k.joints[l] - k.joints[r];
            // The zero factor drops the axis that does not matter, and the sign makes the rest
            // positive when the sides are right. The 100 mm margin rules out joints that nearly
            // coincide.
            EXPECT_GT(d.x * c.leftMinusRightX + d.z * c.leftMinusRightZ, 100.f) << c.facing;
        }
    }
}

// Checks one set of ratios at three heights, so a length that did not scale with the person would
// fail at one of them.
TEST(Body, ProportionsFollowHeight) {
    for (float height : {1200.f, 1750.f, 1950.f}) {
        const scenes::Scene s =
            sceneFrom("duration 1\nperson a height " + std::to_string(height) + "\nkey a 0 pos 0 2500\n");
        // Heights are measured from the sensor at y = 0, so the floor lies at minus the sensor's
        // height.
        const float floorY = -s.sensorHeight;
        const scenes::Skeleton k = scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], 0), floorY);
        const Vec3* j = k.joints;
        SCOPED_TRACE(height);
        // For 1750 mm the head joint must lie between 1540 and 1680 mm above the floor, so it is
        // not the top of the head.
        EXPECT_GT(j[scenes::kHead].y - floorY, 0.88f * height);
        EXPECT_LT(j[scenes::kHead].y - floorY, 0.96f * height);
        // The foot joint sits above the sole: about 68 mm for a height of 1750 mm.
        EXPECT_NEAR(j[scenes::kLeftFoot].y - floorY, 0.039f * height, 1.0f);
        EXPECT_GT(j[scenes::kNeck].y, j[scenes::kTorso].y);
        EXPECT_GT(j[scenes::kTorso].y, j[scenes::kLeftHip].y);
        EXPECT_GT(j[scenes::kLeftHip].y, j[scenes::kLeftKnee].y);
        EXPECT_GT(j[scenes::kLeftKnee].y, j[scenes::kLeftFoot].y);
        const float shoulders = distance(j[scenes::kLeftShoulder], j[scenes::kRightShoulder]);
        EXPECT_GT(shoulders, 0.18f * height);
        EXPECT_LT(shoulders, 0.26f * height);
        // Adding the two bones gives the arm's length whatever the bend of the elbow. For 1750 mm
        // it must come to between 560 and 735 mm.
        const float arm = distance(j[scenes::kLeftShoulder], j[scenes::kLeftElbow]) +
                          distance(j[scenes::kLeftElbow], j[scenes::kLeftHand]);
        EXPECT_GT(arm, 0.32f * height);
        EXPECT_LT(arm, 0.42f * height);
    }
}

// Walking, waving and turning move the joints but never stretch a bone, and one foot
// always stays on the floor.
TEST(Body, MotionKeepsBonesRigidAndFeetOnTheFloor) {
    // The script mixes walking, turning, leaning and arm changes, with keys that overlap, so that
    // many samples fall in the middle of a blend.
    const scenes::Scene s = sceneFrom(
        "duration 6\nperson a height 1700\n"
        "key a 0 pos -1500 2500 face 90 left down right down\n"
        "key a 2 pos 0 2200 lean 15\n"
        "key a 2.5 face 0 right wave left psi\n"
        "key a 4 pos 800 2600 face 60 left point lean 0\n");
    // Pairs of joints whose distance must not change. The last two run across the shoulders and
    // the hips, so they also catch a trunk that changes its width.
    const int bones[][2] = {
        {scenes::kNeck, scenes::kHead}, {scenes::kNeck, scenes::kTorso},
        {scenes::kLeftShoulder, scenes::kLeftElbow}, {scenes::kLeftElbow, scenes::kLeftHand},
        {scenes::kRightShoulder, scenes::kRightElbow}, {scenes::kRightElbow, scenes::kRightHand},
        {scenes::kLeftHip, scenes::kLeftKnee}, {scenes::kLeftKnee, scenes::kLeftFoot},
        {scenes::kRightHip, scenes::kRightKnee}, {scenes::kRightKnee, scenes::kRightFoot},
        {scenes::kLeftShoulder, scenes::kRightShoulder}, {scenes::kLeftHip, scenes::kRightHip},
    };
    const float floorY = -s.sensorHeight;
    // The pose at time 0 is the reference for all bone lengths and for the hand's movement.
    const scenes::Skeleton first = scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], 0), floorY);
    bool moved = false;
    // A step of 7 shares no factor with the 30 frames of a second, so the samples do not keep
    // hitting the same moments of each second.
    for (int frame = 1; frame < s.frames; frame += 7) {
        const scenes::Skeleton k =
            scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], frame / 30.0), floorY);
        for (const auto& b : bones)
            EXPECT_NEAR(distance(k.joints[b[0]], k.joints[b[1]]), distance(first.joints[b[0]], first.joints[b[1]]), 0.5f)
                << "frame " << frame << " bone " << scenes::jointName(b[0]) << "-" << scenes::jointName(b[1]);
        // Only the lower foot is tested, since a walking person may lift the other. Its joint must
        // stay about 66 mm above the floor, 0.039 of 1700.
        const float lowest = std::min(k.joints[scenes::kLeftFoot].y, k.joints[scenes::kRightFoot].y);
        EXPECT_NEAR(lowest - floorY, 0.039f * 1700, 1.0f) << "frame " << frame;
        moved = moved || distance(k.joints[scenes::kRightHand], first.joints[scenes::kRightHand]) > 300;
    }
    // Without this the test would also pass for a body frozen in its first pose, whose bones keep
    // their length trivially.
    EXPECT_TRUE(moved);
}

TEST(Body, EveryPartBelongsToItsPersonAndFitsTheBudget) {
    // A tall, broad person with a raised build value puts the size limits below under strain.
    const scenes::Scene s = sceneFrom("duration 1\nperson a height 1950 build 1.6\nkey a 0 pos 0 2500 right wave\n");
    const scenes::Skeleton k =
        scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], 0), -s.sensorHeight);
    std::vector<scenes::Primitive> parts;
    // 7 is an arbitrary owner number that must turn up on every part.
    scenes::appendBodyPrimitives(s.persons[0], k, 7, &parts);
    // The constant is an upper bound, so a body may use fewer parts.
    EXPECT_LE(parts.size(), size_t(scenes::kBodyPrimitiveCount));
    for (const scenes::Primitive& p : parts) {
        EXPECT_EQ(p.owner, 7);
        // Every part lies within the person's reach and inside its own bounding box.
        EXPECT_LT(distance(p.boundCentre, k.joints[scenes::kTorso]), 0.7f * 1950);
        EXPECT_LE(p.boxMin.x, p.boundCentre.x);
        EXPECT_GE(p.boxMax.y, p.boundCentre.y);
    }
}

// Both presets are tested on one person who faces the sensor, so the own left points to +x and
// forward is -z.
TEST(Body, ArmPresetsPlaceTheHands) {
    const scenes::Scene s = sceneFrom("duration 1\nperson a height 1800\nkey a 0 pos 0 2500 face 0 left psi right point\n");
    const scenes::Skeleton k =
        scenes::poseSkeleton(s.persons[0], scenes::sampleMotion(s.persons[0], 0), -s.sensorHeight);
    const Vec3* j = k.joints;
    // Psi: upper arm horizontal out to the side, forearm straight up.
    EXPECT_NEAR(j[scenes::kLeftElbow].y, j[scenes::kLeftShoulder].y, 1.0f);
    // The minimum of 250 mm makes sure that the arm is really stretched sideways; equal heights
    // alone would also fit an arm pointing forward.
    EXPECT_GT(j[scenes::kLeftElbow].x - j[scenes::kLeftShoulder].x, 250.f);
    // Equal x and a hand well above the elbow together make the forearm upright as seen from the
    // sensor.
    EXPECT_NEAR(j[scenes::kLeftHand].x, j[scenes::kLeftElbow].x, 1.0f);
    EXPECT_GT(j[scenes::kLeftHand].y - j[scenes::kLeftElbow].y, 250.f);
    // Point: the arm reaches out towards the sensor at about shoulder height.
    const float reach = j[scenes::kRightShoulder].z - j[scenes::kRightHand].z;
    // The sensor lies at smaller z, so reach is positive when the hand is in front of the
    // shoulder. Nine tenths of the arm's length must run along z, which leaves a straight arm at
    // most about 26 degrees off that axis.
    EXPECT_GT(reach, 0.9f * (distance(j[scenes::kRightShoulder], j[scenes::kRightElbow]) +
                             distance(j[scenes::kRightElbow], j[scenes::kRightHand])));
    EXPECT_NEAR(j[scenes::kRightHand].y, j[scenes::kRightShoulder].y, 80.f);
}

}  // namespace
