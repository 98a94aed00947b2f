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
    // The joints' confidences at the last refresh while tracked, 0 before one.
    float beginConfidence = 0;
    float endConfidence = 0;
};

class ofxTrackedUser {
public:
    static constexpr int kNumLimbs = 16;

    ofxTrackedUser(ofxUserGenerator* generator, ofxDepthGenerator* depth);

    // Refreshes one limb from the skeleton; untouched while the user is not tracked.
    void updateLimb(ofxLimb& limb);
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

    XnUserID id = kNoUserId;
    ofxUserGenerator* userGenerator;
    xn::UserGenerator* xnUserGenerator;
    ofxDepthGenerator* depthGenerator;
    bool isTracked = false;
};
