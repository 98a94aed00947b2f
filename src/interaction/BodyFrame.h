#pragma once
// What the interaction mode reads of the steering user every frame: both arms'
// joints in real-world millimetres (OpenNI's frame: x to the sensor's right, y up,
// z away from the sensor).
#include "InteractionZone.h"
#include "ofTypes.h"

struct ArmJoints {
    ofPoint shoulder, elbow, hand;
    bool located = false;       // shoulder and hand located with enough confidence
    bool elbowLocated = false;  // the elbow too (it is often hidden behind a hand held out)
    float handConfidence = 0;   // the tracker's confidence in the hand: 1 seen, less inferred or covered
};

struct BodyFrame {
    double time = 0;     // seconds, from the sensor's frame timestamp
    bool tracked = false;
    unsigned userId = 0;
    ArmJoints left, right;

    const ArmJoints& arm(Hand hand) const { return hand == Hand::Left ? left : right; }
};

// The world x direction of the user's right: +1 or -1, from the shoulders (the
// sensor may or may not mirror); `fallback` when the shoulders are not both known.
float userRightSign(const BodyFrame& body, float fallback);

// The hand's offset from its shoulder in metres, in the user's frame.
HandOffset handOffset(const ArmJoints& arm, float userRight);

// Shoulder to elbow plus elbow to hand, metres.
float armLength(const ArmJoints& arm);
