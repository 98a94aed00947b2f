/*
 * Turns tracker output into pointer decisions. chooseTrackedUser picks the user, chooseHands sorts
 * that user's hands into near and far by location and depth, and pointerTarget scales a hand from
 * depth-image units to the screen. sampleSwatchColor reads the depth picture under a hand. The
 * functions keep no state between calls.
 */
#include "HandPointer.h"

#include "ofxDepthGenerator.h"
#include "ofxTrackedUser.h"
#include "ofxUserGenerator.h"

// One zero coordinate is enough to make the point unknown, even when the other two are set.
bool isKnownPoint(const ofPoint& p) { return p.x != 0 && p.y != 0 && p.z != 0; }

bool hasKnownHead(const ofxTrackedUser* user) { return user && isKnownPoint(user->neck.begin); }

bool isFollowable(const ofxTrackedUser* user) { return user && user->isTracked && hasKnownHead(user); }

// The lowest followable slot wins, so a user in a lower slot takes over as soon as they become
// followable.
int chooseTrackedUser(ofxUserGenerator& user) {
    for (int i = 0; i < user.getNumTrackedUsers(); ++i) {
        if (isFollowable(user.getTrackedUser(i))) return i;
    }
    return -1;
}

// A confidence that is not a number fails the comparison: not located.
bool isHandLocated(const ofxJoint& hand) { return hand.confidence >= kHandConfidenceThreshold; }

// The outputs must not be the same objects as the inputs: the second copy would read an already
// overwritten hand. A NaN depth fails the comparison and makes the right hand near.
void orderHands(const ofPoint& leftHand, const ofPoint& rightHand, ofPoint& nearHand, ofPoint& farHand) {
    if (rightHand.z > leftHand.z) {
        nearHand = leftHand;
        farHand = rightHand;
    } else {
        nearHand = rightHand;
        farHand = leftHand;
    }
}

LocatedHands chooseHands(const ofPoint& leftHand, bool leftLocated, const ofPoint& rightHand, bool rightLocated,
                         ofPoint& nearHand, ofPoint& farHand) {
    if (leftLocated == rightLocated) {
        orderHands(leftHand, rightHand, nearHand, farHand);
        return {leftLocated, leftLocated};
    }
    // Exactly one hand is located here, and it becomes near whatever its depth.
    nearHand = leftLocated ? leftHand : rightHand;
    farHand = leftLocated ? rightHand : leftHand;
    return {true, false};
}

float normalisedPointerAxis(float value) {
    float n = value / kPointerDivisor;
    // Written as a negation so that NaN also ends up at 0.
    if (!(n > 0.0f)) return 0.0f;
    if (n > 1.0f) return 1.0f;
    return n;
}

CGPoint pointerTarget(const ofPoint& hand, int screenWidth, int screenHeight) {
    // On a 1920 x 1080 screen a hand at (320, 480) gives 1920 * 0.5 = 960 and 1080 * 0.75 = 810.
    return CGPointMake(static_cast<float>(screenWidth) * normalisedPointerAxis(hand.x),
                       static_cast<float>(screenHeight) * normalisedPointerAxis(hand.y));
}

bool sampleSwatchColor(ofxDepthGenerator& depth, const ofPoint& hand, ofColor& color) {
    // Truncation toward zero, so -0.5 still lands on pixel 0; NaN fails every test.
    if (!(hand.x > -1.0f && hand.x < kDepthImageWidth && hand.y > -1.0f && hand.y < kDepthImageHeight))
        return false;
    const int x = static_cast<int>(hand.x), y = static_cast<int>(hand.y);
    // The generator has its own say on whether the pixel exists, before it is read.
    if (!depth.hasPixel(x, y)) return false;
    color = depth.getPixel(x, y);
    return true;
}
