#pragma once
// The skeleton of one tracked user: sixteen limbs, each a pair of joints in
// projective coordinates (depth-image pixels plus depth), ready to draw over the
// depth view.
#include <XnCppWrapper.h>

#include "ofTypes.h"

class ofxUserGenerator;
class ofxDepthGenerator;

// A joint located with less confidence than this does not count as found.
constexpr float kJointConfidenceThreshold = 0.3f;

// The joint reaches the threshold; a confidence that is not a number does not.
inline bool isJointLocated(const XnSkeletonJointPosition& joint) {
    return joint.fConfidence >= kJointConfidenceThreshold;
}

// Id of a record never bound to a user: OpenNI numbers users from 1.
constexpr XnUserID kNoUserId = 0;

class ofxLimb {
public:
    ofxLimb(XnSkeletonJoint start, XnSkeletonJoint end);

    // A red line of width 5 from begin to end, when found.
    void debugDraw();

    XnSkeletonJoint startJoint;
    XnSkeletonJoint endJoint;
    ofPoint begin;
    ofPoint end;
    bool found = false;
};

// One joint on its own: its last located projective position (origin before one)
// and its confidence at the last refresh while tracked (0 before one). A limb
// needs both its joints; a hand held in front of the body is located while the
// elbow behind it is not.
class ofxJoint {
public:
    explicit ofxJoint(XnSkeletonJoint joint);

    XnSkeletonJoint joint;
    ofPoint position;
    float confidence = 0;
};

class ofxTrackedUser {
public:
    static constexpr int kNumLimbs = 16;

    ofxTrackedUser(ofxUserGenerator* generator, ofxDepthGenerator* depth);

    // Refreshes one limb from the skeleton; untouched while the user is not tracked.
    void updateLimb(ofxLimb& limb);
    // Refreshes a joint's confidence, and its position when located; likewise.
    void updateJoint(ofxJoint& joint);
    void updateBonePositions();

    // The limbs, then the user id ten pixels right of the head.
    void debugDraw();

    // The limbs in table order, 0 to kNumLimbs - 1; null outside that range.
    ofxLimb* limb(int index);

    ofxLimb neck;
    ofxLimb leftShoulder;
    ofxLimb leftUpperArm;
    ofxLimb leftLowerArm;
    ofxLimb rightShoulder;
    ofxLimb rightUpperArm;
    ofxLimb rightLowerArm;
    ofxLimb leftUpperTorso;
    ofxLimb rightUpperTorso;
    ofxLimb leftLowerTorso;
    ofxLimb leftUpperLeg;
    ofxLimb leftLowerLeg;
    ofxLimb rightLowerTorso;
    ofxLimb rightUpperLeg;
    ofxLimb rightLowerLeg;
    ofxLimb hip;
    ofxJoint leftHand;
    ofxJoint rightHand;

    XnUserID id = kNoUserId;
    ofxUserGenerator* userGenerator;
    xn::UserGenerator* xnUserGenerator;
    ofxDepthGenerator* depthGenerator;
    bool isTracked = false;
};
