#pragma once
// The hand pointer's per-frame decisions, free of any drawing or window:
// which user steers, which hand is nearer, what colour lies under a hand and
// where on the screen the nearer hand sends the pointer.
#include "DesktopPointer.h"
#include "ofTypes.h"

class ofxDepthGenerator;
class ofxJoint;
class ofxTrackedUser;
class ofxUserGenerator;

// Size of the depth image the hands are given in.
constexpr int kDepthImageWidth = 640;
constexpr int kDepthImageHeight = 480;
// Both axes are normalised by the image width, so the image's bottom edge maps to
// three quarters of the screen height.
constexpr float kPointerDivisor = 640.0f;
// A hand located with less confidence than this neither steers nor is marked: the
// tracker reports a hand it has not found at the origin.
constexpr float kHandConfidenceThreshold = 0.5f;

// A point is known when none of its coordinates is 0.
bool isKnownPoint(const ofPoint& p);

// The record exists and its head (neck.begin) is known.
bool hasKnownHead(const ofxTrackedUser* user);

// The record's user is tracked now and its head is known: it may steer and be listed.
bool isFollowable(const ofxTrackedUser* user);

// First slot whose user is followable, or -1.
int chooseTrackedUser(ofxUserGenerator& user);

// The hand was located at the last refresh, with enough confidence.
bool isHandLocated(const ofxJoint& hand);

// The hand with the smaller depth is near; equal depths make the right hand near.
void orderHands(const ofPoint& leftHand, const ofPoint& rightHand, ofPoint& nearHand, ofPoint& farHand);

// Which of the chosen user's hands are located.
struct LocatedHands {
    bool nearHand = false;
    bool farHand = false;
};

// With both hands located, the nearer one is near (orderHands); with one, that one is
// near and the other far; with none, the hands are ordered by depth and neither counts.
LocatedHands chooseHands(const ofPoint& leftHand, bool leftLocated, const ofPoint& rightHand, bool rightLocated,
                         ofPoint& nearHand, ofPoint& farHand);

// hand / 640 on both axes, each clamped to 0..1 (a non-number counts as 0).
float normalisedPointerAxis(float value);

// The screen point the hand steers the pointer to.
CGPoint pointerTarget(const ofPoint& hand, int screenWidth, int screenHeight);

// The depth view's colour under the hand. A hand outside the depth image leaves
// `color` as it was and returns false.
bool sampleSwatchColor(ofxDepthGenerator& depth, const ofPoint& hand, ofColor& color);
