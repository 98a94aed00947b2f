// The per-frame decisions of the hand pointer: nearer hand, pointer mapping with
// clamping, and the overlay text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "HandPointer.h"
#include "OverlayText.h"
#include "ofxTrackedUser.h"

namespace {

// A hand in depth pixels, a screen size and the pointer position expected for them. Both axes are
// divided by 640, so y 240 on a 900-high screen gives 240 / 640 * 900 = 337.5.
struct MappingCase {
    float handX, handY;
    int screenWidth, screenHeight;
    float pointerX, pointerY;
};

class PointerTargetTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PointerTargetTest, MapsTheHandOntoTheScreenWithClamping) {
    const MappingCase& c = GetParam();
    CGPoint p = pointerTarget(ofPoint(c.handX, c.handY, 1500), c.screenWidth, c.screenHeight);
    EXPECT_FLOAT_EQ(p.x, c.pointerX);
    EXPECT_FLOAT_EQ(p.y, c.pointerY);
}

// The bottom of the depth image, y 480, lands at 480 / 640 * 900 = 675 and not on the lower screen
// edge; only y 640 would reach 900. Hands at x 700, y -20 and y 700 lie outside 0 to 640 and stop
// at the screen's borders: 1440, 0 and 900.
INSTANTIATE_TEST_SUITE_P(Cases, PointerTargetTest,
                         ::testing::Values(MappingCase{320, 240, 1440, 900, 720, 337.5f},
                                           MappingCase{640, 480, 1440, 900, 1440, 675},
                                           MappingCase{700, -20, 1440, 900, 1440, 0},
                                           MappingCase{100, 700, 1440, 900, 225, 900},
                                           MappingCase{0, 0, 1024, 768, 0, 0},
                                           MappingCase{160, 160, 1024, 768, 256, 192}));

// NaN fails every ordered comparison, so a plain clamp cannot be relied on to catch it. The other
// axis is unaffected: 320 / 640 * 900 = 450.
TEST(PointerTarget, ANonNumberCountsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CGPoint p = pointerTarget(ofPoint(nan, 320, 1), 1440, 900);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 450.0f);
    // The axis value is a fraction from 0 to 1. Infinities clamp to the end they point to, unlike
    // NaN, which becomes 0.
    EXPECT_EQ(normalisedPointerAxis(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(normalisedPointerAxis(-std::numeric_limits<float>::infinity()), 0.0f);
}

struct HandsCase {
    float leftZ, rightZ;
    bool rightIsNear;
};

class OrderHandsTest : public ::testing::TestWithParam<HandsCase> {};

// The outputs are separate points, so the inputs stay available for comparison. Whole points must
// move together: the near hand's x and y come from the same hand as its z.
TEST_P(OrderHandsTest, TheSmallerDepthIsNearAndTiesGoRight) {
    const HandsCase& c = GetParam();
    ofPoint left(100, 200, c.leftZ);
    ofPoint right(300, 250, c.rightZ);
    ofPoint nearHand, farHand;
    orderHands(left, right, nearHand, farHand);
    const ofPoint& expectNear = c.rightIsNear ? right : left;
    const ofPoint& expectFar = c.rightIsNear ? left : right;
    EXPECT_EQ(nearHand.x, expectNear.x);
    EXPECT_EQ(nearHand.y, expectNear.y);
    EXPECT_EQ(nearHand.z, expectNear.z);
    EXPECT_EQ(farHand.x, expectFar.x);
    EXPECT_EQ(farHand.z, expectFar.z);
}

// Depth 0 gets no special treatment here, so two zero depths are an ordinary tie that goes to the
// right hand. Whether a hand was located at all is weighed by chooseHands.
INSTANTIATE_TEST_SUITE_P(Cases, OrderHandsTest,
                         ::testing::Values(HandsCase{1500, 1400, true}, HandsCase{1500, 1500, true},
                                           HandsCase{1400, 1500, false}, HandsCase{0, 0, true},
                                           HandsCase{900, 2200, false}));

// The expected flags describe the near and far hand after ordering, not left and right.
struct LocatedHandsCase {
    bool leftLocated, rightLocated;
    float leftZ, rightZ;
    bool nearIsRight, nearLocated, farLocated;
};

class ChooseHandsTest : public ::testing::TestWithParam<LocatedHandsCase> {};

// A located hand steers before an unlocated one whatever the depths; the depths
// decide between two located hands, and order two unlocated ones without either counting.
TEST_P(ChooseHandsTest, ALocatedHandIsNear) {
    const LocatedHandsCase& c = GetParam();
    const ofPoint left(100, 200, c.leftZ), right(300, 250, c.rightZ);
    ofPoint nearHand, farHand;
    const LocatedHands located = chooseHands(left, c.leftLocated, right, c.rightLocated, nearHand, farHand);
    EXPECT_EQ(nearHand.x, c.nearIsRight ? right.x : left.x);
    EXPECT_EQ(farHand.x, c.nearIsRight ? left.x : right.x);
    EXPECT_EQ(located.nearHand, c.nearLocated);
    EXPECT_EQ(located.farHand, c.farLocated);
}

// In the third case the unlocated right hand has depth 0, less than 1500, yet the left one is
// near: comparing depths alone would pick the wrong hand. In the last case 1400 still puts the
// left hand near, but both flags are false, so a caller must check the flags before using either
// point.
INSTANTIATE_TEST_SUITE_P(Cases, ChooseHandsTest,
                         ::testing::Values(LocatedHandsCase{true, true, 1500, 1400, true, true, true},
                                           LocatedHandsCase{true, true, 1400, 1500, false, true, true},
                                           LocatedHandsCase{true, false, 1500, 0, false, true, false},
                                           LocatedHandsCase{false, true, 0, 1500, true, true, false},
                                           LocatedHandsCase{false, false, 1400, 1500, false, false, false}));

// The threshold itself counts as located, and 0.5 is exact in a float, so that boundary case is
// reliable. A NaN confidence counts as not located.
TEST(HandLocated, AConfidenceOfAtLeastAHalf) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the first element names std::pair; it fixes the element type that the braced ones after
    // it are converted to.
    for (auto [confidence, located] : {std::pair{1.0f, true}, {0.5f, true}, {0.49f, false}, {0.3f, false},
                                       {0.0f, false}, {nan, false}}) {
        ofxJoint hand(XN_SKEL_LEFT_HAND);
        hand.position.set(100, 200, 1500);
        hand.confidence = confidence;
        EXPECT_EQ(isHandLocated(hand), located) << confidence;
    }
}

// A single zero coordinate makes the whole point unknown, even with the other two set, while
// negative values are accepted.
TEST(KnownPoint, EveryCoordinateMustBeNonZero) {
    EXPECT_TRUE(isKnownPoint(ofPoint(1, 2, 3)));
    EXPECT_TRUE(isKnownPoint(ofPoint(-1, -2, 0.5f)));
    EXPECT_FALSE(isKnownPoint(ofPoint(0, 2, 3)));
    EXPECT_FALSE(isKnownPoint(ofPoint(1, 0, 3)));
    EXPECT_FALSE(isKnownPoint(ofPoint(1, 2, 0)));
    EXPECT_FALSE(isKnownPoint(ofPoint()));
    // A missing user is answered with false, so callers may pass a null pointer.
    EXPECT_FALSE(hasKnownHead(nullptr));
}

// beginOverlayText replaces the string, while appendOverlayUser adds to it, so each frame must
// begin with the former or old lines would pile up.
TEST(OverlayText, ListsTheSlotCountThenEachKnownUser) {
    std::string text = "left over from the previous frame";
    beginOverlayText(text, 15);
    EXPECT_EQ(text, "number of tracked users: 15\n\n");

    // Values are rounded to the nearest whole number and halves go to the even neighbour: 2100.5
    // becomes 2100 and -3.5 becomes -4, while 1400.49 becomes 1400.
    appendOverlayUser(text, 2, ofPoint(123.6f, 80.4f, 2100.5f), ofPoint(200, 300, 1500),
                      ofPoint(-3.5f, 410, 1400.49f));
    EXPECT_EQ(text,
              "number of tracked users: 15\n\n"
              "2  neck: 124 80 2100\n"
              "  left: 200 300 1500\n"
              " right: -4 410 1400\n"
              "\n");
}

// The heading and its blank line appear even when there are no slots.
TEST(OverlayText, WithoutSlotsShowsZero) {
    std::string text;
    beginOverlayText(text, 0);
    EXPECT_EQ(text, "number of tracked users: 0\n\n");
}

}  // namespace
