#pragma once
// The hand pointer's per-frame decisions, free of any drawing or window:
// which user steers, which hand is nearer, what colour lies under a hand and
// where on the screen the nearer hand sends the pointer.
#include "DesktopPointer.h"
#include "ofTypes.h"

class ofxDepthGenerator;
class ofxTrackedUser;
class ofxUserGenerator;

// Size of the depth image the hands are given in.
constexpr int kDepthImageWidth = 640;
constexpr int kDepthImageHeight = 480;
// Both axes are normalised by the image width, so the image's bottom edge maps to
// three quarters of the screen height.
constexpr float kPointerDivisor = 640.0f;

// A point is known when none of its coordinates is 0.
bool isKnownPoint(const ofPoint& p);

// The record exists and its head (neck.begin) is known.
bool hasKnownHead(const ofxTrackedUser* user);

// First slot with a known head, or -1.
int chooseTrackedUser(ofxUserGenerator& user);

// The hand with the smaller depth is near; equal depths make the right hand near.
void orderHands(const ofPoint& leftHand, const ofPoint& rightHand, ofPoint& nearHand, ofPoint& farHand);

// hand / 640 on both axes, each clamped to 0..1 (a non-number counts as 0).
float normalisedPointerAxis(float value);

// The screen point the hand steers the pointer to.
CGPoint pointerTarget(const ofPoint& hand, int screenWidth, int screenHeight);

// The depth view's colour under the hand. A hand outside the depth image leaves
// `color` as it was and returns false.
bool sampleSwatchColor(ofxDepthGenerator& depth, const ofPoint& hand, ofColor& color);
