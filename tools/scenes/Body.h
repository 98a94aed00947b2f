#pragma once
// The articulated body: proportions from a person's height and build, the fifteen
// joints of a full skeleton for a sampled motion, and the solids that make the body.
#include "Motion.h"
#include "Primitives.h"

#include <vector>

namespace scenes {

enum Joint : int {
    kHead, kNeck, kTorso,
    kLeftShoulder, kLeftElbow, kLeftHand,
    kRightShoulder, kRightElbow, kRightHand,
    kLeftHip, kLeftKnee, kLeftFoot,
    kRightHip, kRightKnee, kRightFoot,
    kJointCount
};

// Names as the ground-truth file writes them.
const char* jointName(int joint);

struct Skeleton {
    Vec3 joints[kJointCount];
    Vec3 leftWrist, rightWrist;
    Frame3 body;   // axisX = the person's right, axisY = up, axisZ = forward, after the lean
    Frame3 hips;   // the same without the lean
    float jointRadius[kJointCount];  // how far the body's surface lies in front of each joint
    // How far from each joint the body's own surface may lie and still show it: the
    // fingers of a hand pointing at the sensor, a loose shirt, the chin over the neck.
    float jointReach[kJointCount];
    float breath = 1;                // the chest's depth relative to its mean
};

// floorY: the floor's height in sensor coordinates (minus the sensor's height).
Skeleton poseSkeleton(const Person& person, const BodyState& state, float floorY);

// Appends the body's solids (owner = personId) to out.
void appendBodyPrimitives(const Person& person, const Skeleton& skeleton, uint8_t personId, std::vector<Primitive>* out);

// Upper bound of the number of solids one body is made of.
constexpr int kBodyPrimitiveCount = 27;

// Moves one arm so that the hand reaches target (as far as it can), the elbow bent
// towards elbowHint; weight 0 keeps the posed arm, 1 reaches fully.
void reachArm(const Person& person, Skeleton* skeleton, bool left, Vec3 target, Vec3 elbowHint, float weight);

// Where a person standing upright holds a box in both hands: the height of the box's
// centre above the floor and how far in front of the hips' centre it is.
struct HoldPoint {
    float height, forward;
};
HoldPoint holdPoint(const Person& person, float boxDepth, float boxHeight);

}  // namespace scenes
