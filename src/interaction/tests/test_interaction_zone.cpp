// The interaction zone: where a hand offset lands on the monitor, for either hand
// and any arm, and that every corner stays within the arm's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BodyFrame.h"
#include "InteractionZone.h"

namespace {

const ScreenRect kMonitor{1920, 40, 1920, 1080};  // a primary monitor right of another

struct ZoneCase {
    const char* name;
    Hand hand;
    float arm;
    HandOffset offset;
    float x, y;  // expected screen point
};

class ZoneMapping : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneMapping, LandsOnTheMonitor) {
    const ZoneCase& c = GetParam();
    const ScreenPoint p = mapZoneToMonitor(zoneFor(InteractionSettings(), c.hand, c.arm), c.offset, kMonitor);
    EXPECT_NEAR(p.x, c.x, 0.05f);
    EXPECT_NEAR(p.y, c.y, 0.05f);
}

// Default zone of the reference arm, right hand: x -0.15 .. 0.35, y -0.325 .. 0.025.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneMapping,
    ::testing::Values(ZoneCase{"centre", Hand::Right, 0.65f, {0.10f, -0.15f, 0.3f}, 1920 + 959.5f, 40 + 539.5f},
                      ZoneCase{"top_left", Hand::Right, 0.65f, {-0.15f, 0.025f, 0.3f}, 1920, 40},
                      ZoneCase{"bottom_right", Hand::Right, 0.65f, {0.35f, -0.325f, 0.3f}, 1920 + 1919, 40 + 1079},
                      ZoneCase{"beyond_clamps", Hand::Right, 0.65f, {0.9f, 0.5f, 0.3f}, 1920 + 1919, 40},
                      ZoneCase{"left_hand_mirrored", Hand::Left, 0.65f, {-0.10f, -0.15f, 0.3f}, 1920 + 959.5f,
                               40 + 539.5f},
                      ZoneCase{"left_hand_top_right", Hand::Left, 0.65f, {0.15f, 0.025f, 0.3f}, 1920 + 1919, 40},
                      // A shorter arm, a smaller zone: 0.5 m scales everything by 0.5 / 0.65.
                      ZoneCase{"short_arm_corner", Hand::Right, 0.5f, {0.35f * 0.5f / 0.65f, -0.325f * 0.5f / 0.65f, 0},
                               1920 + 1919, 40 + 1079},
                      ZoneCase{"not_a_number", Hand::Right, 0.65f, {NAN, NAN, 0}, 1920, 40}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// Every corner of the zone within the arm, with room left to push towards the
// screen, for the arms of a child and a tall adult, either hand.
TEST(ZoneReach, EveryCornerWithinTheArm) {
    for (float arm : {0.45f, 0.55f, 0.65f, 0.75f, 0.85f}) {
        for (Hand hand : {Hand::Left, Hand::Right}) {
            const float corner = farthestCornerDistance(zoneFor(InteractionSettings(), hand, arm));
            EXPECT_LT(corner, 0.75f * arm) << "arm " << arm;
        }
    }
}

TEST(ZoneReach, FarthestCornerOfAKnownZone) {
    EXPECT_FLOAT_EQ(farthestCornerDistance(Zone{-0.3f, 0.4f, -0.3f, 0.1f}), 0.5f);
}

}  // namespace

namespace {

struct SidesCase {
    const char* name;
    float leftShoulderX, rightShoulderX;
    bool located;
    float expected;  // with a fallback of 5
};

class UserSides : public ::testing::TestWithParam<SidesCase> {};

// The user's right in world x, from the shoulders: the sensor may mirror or not.
TEST_P(UserSides, FromTheShoulders) {
    const SidesCase& c = GetParam();
    BodyFrame body;
    body.left.shoulder.set(c.leftShoulderX, 400, 2000);
    body.right.shoulder.set(c.rightShoulderX, 400, 2000);
    body.left.located = body.right.located = c.located;
    EXPECT_EQ(userRightSign(body, 5), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserSides,
                         ::testing::Values(SidesCase{"unmirrored", 180, -180, true, -1},
                                           SidesCase{"mirrored", -180, 180, true, 1},
                                           SidesCase{"edge_on", 20, -30, true, 5},
                                           SidesCase{"not_located", -180, 180, false, 5}),
                         [](const ::testing::TestParamInfo<SidesCase>& info) { return std::string(info.param.name); });

// The offset of a hand in the user's frame, either way the sensor mirrors.
TEST(HandOffsetOf, AHandToTheUsersRightAndUp) {
    ArmJoints arm;
    arm.shoulder.set(-180, 400, 2000);
    arm.hand.set(-280, 350, 1700);  // 10 cm to world -x, 5 cm down, 30 cm nearer the sensor
    const HandOffset unmirrored = handOffset(arm, -1), mirrored = handOffset(arm, 1);
    EXPECT_FLOAT_EQ(unmirrored.x, 0.1f);
    EXPECT_FLOAT_EQ(mirrored.x, -0.1f);
    EXPECT_FLOAT_EQ(unmirrored.y, -0.05f);
    EXPECT_FLOAT_EQ(unmirrored.reach, 0.3f);
}

}  // namespace
