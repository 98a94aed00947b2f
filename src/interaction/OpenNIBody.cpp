/*
 * Copies shoulder, elbow and hand positions from the skeleton into a BodyFrame, marking each arm
 * as located or not, and converts the depth timestamp to seconds.
 */
#include "OpenNIBody.h"

namespace {

// The skeleton capability's own C calls, so that nothing is allocated per frame.
bool readJoint(XnNodeHandle skeleton, XnUserID id, XnSkeletonJoint joint, ofPoint& point, float* confidence = nullptr) {
    XnSkeletonJointPosition position{};
    if (xnGetSkeletonJointPosition(skeleton, id, joint, &position) != XN_STATUS_OK) return false;
    // Stored before the threshold test, so the caller learns the confidence even of a joint that
    // is then refused.
    if (confidence) *confidence = position.fConfidence;
    // From here on a refused joint leaves point as it was, possibly from an earlier frame, so
    // positions count only when the located flags are set.
    if (!(position.fConfidence >= kSteeringConfidence)) return false;
    point.set(position.position.X, position.position.Y, position.position.Z);
    return true;
}

void readArm(XnNodeHandle skeleton, XnUserID id, XnSkeletonJoint shoulder, XnSkeletonJoint elbow,
             XnSkeletonJoint hand, ArmJoints& arm) {
    const bool s = readJoint(skeleton, id, shoulder, arm.shoulder);
    const bool e = readJoint(skeleton, id, elbow, arm.elbow);
    // readJoint leaves the confidence unwritten when the OpenNI call fails, so an old value must
    // not remain.
    arm.handConfidence = 0;
    const bool h = readJoint(skeleton, id, hand, arm.hand, &arm.handConfidence);
    // The elbow is optional: an arm without it is still located.
    arm.located = s && h;
    arm.elbowLocated = arm.located && e;
}

}  // namespace

void readBodyFrame(xn::UserGenerator& users, XnUserID id, double time, BodyFrame& body) {
    body.time = time;
    body.userId = id;
    body.tracked = users.IsValid() && xnIsSkeletonTracking(users.GetHandle(), id);
    // Cleared before the early return so that an untracked user does not keep the last frame's
    // arms.
    body.left.located = body.right.located = false;
    if (!body.tracked) return;
    const XnNodeHandle skeleton = users.GetHandle();
    readArm(skeleton, id, XN_SKEL_LEFT_SHOULDER, XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND, body.left);
    readArm(skeleton, id, XN_SKEL_RIGHT_SHOULDER, XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND, body.right);
}

double depthFrameTime(xn::DepthGenerator& depth) {
    if (!depth.IsValid()) return 0;
    // OpenNI timestamps count microseconds.
    return static_cast<double>(xnGetTimestamp(depth.GetHandle())) * 1e-6;
}
