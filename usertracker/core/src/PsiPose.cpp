#include "PsiPose.h"

#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

const JointEstimate& at(const Skeleton& s, Joint j) { return s[static_cast<int>(j)]; }

// One arm: the hand above the shoulder by about a forearm, out to the side by
// about an upper arm; a measured elbow must sit near shoulder height below the hand.
bool armInPsi(const Skeleton& s, Joint shoulderJoint, Joint elbowJoint, Joint handJoint, float outward,
              const BodyMeasures& body) {
    const JointEstimate& shoulder = at(s, shoulderJoint);
    const JointEstimate& elbow = at(s, elbowJoint);
    const JointEstimate& hand = at(s, handJoint);
    if (hand.confidence < 1.0f || shoulder.confidence <= 0.0f) return false;
    const float rise = hand.position.y - shoulder.position.y;
    const float out = (hand.position.x - shoulder.position.x) * outward;
    if (rise < 0.5f * body.forearm || rise > 1.5f * body.forearm) return false;
    if (out < 0.5f * body.upperArm || out > 1.6f * body.upperArm) return false;
    if (elbow.confidence >= 1.0f) {
        const Vec3 upper = elbow.position - shoulder.position;
        const Vec3 fore = hand.position - elbow.position;
        if (std::fabs(upper.y) > 0.45f * length(upper)) return false;
        if (fore.y < 0.7f * length(fore)) return false;
    }
    return true;
}

}  // namespace

bool isPsiPose(const Skeleton& s, const BodyMeasures& body) {
    // The person's left is the camera's right (+x).
    return armInPsi(s, Joint::LeftShoulder, Joint::LeftElbow, Joint::LeftHand, 1.0f, body) &&
           armInPsi(s, Joint::RightShoulder, Joint::RightElbow, Joint::RightHand, -1.0f, body);
}

}  // namespace usertracker
