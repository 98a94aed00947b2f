/*
 * Keeps one user's skeleton as limbs and hands in projective coordinates and draws it as red lines
 * with the user's id. A refresh goes through the limb table, asks OpenNI for each limb's two
 * joints by user id, and converts the located ones from real-world to projective space. Drawing
 * reads only those stored results, so a refresh must come first, and id must be set before the
 * refresh.
 */
#include "ofxTrackedUser.h"

#include <GL/gl.h>

#include "ofBitmapFont.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxDepthGenerator.h"
#include "ofxUserGenerator.h"

namespace {

// The order here is the index order that limb() exposes, so moving an entry renumbers limbs for
// its callers. Too many entries fail to compile, but too few leave null member pointers at the
// end, which the loops below would then dereference.
ofxLimb ofxTrackedUser::* const kLimbTable[ofxTrackedUser::kNumLimbs] = {
    &ofxTrackedUser::neck,           &ofxTrackedUser::leftShoulder,
    &ofxTrackedUser::leftUpperArm,   &ofxTrackedUser::leftLowerArm,
    &ofxTrackedUser::rightShoulder,  &ofxTrackedUser::rightUpperArm,
    &ofxTrackedUser::rightLowerArm,  &ofxTrackedUser::leftUpperTorso,
    &ofxTrackedUser::rightUpperTorso, &ofxTrackedUser::leftLowerTorso,
    &ofxTrackedUser::leftUpperLeg,   &ofxTrackedUser::leftLowerLeg,
    &ofxTrackedUser::rightLowerTorso, &ofxTrackedUser::rightUpperLeg,
    &ofxTrackedUser::rightLowerLeg,  &ofxTrackedUser::hip,
};

}  // namespace

ofxLimb::ofxLimb(XnSkeletonJoint start, XnSkeletonJoint end) : startJoint(start), endJoint(end) {}

void ofxLimb::debugDraw() {
    // A limb that is not found keeps its old end points, so without this test a stale line would
    // be drawn.
    if (!found) return;
    glPushMatrix();
    glLineWidth(5);
    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    glVertex2f(begin.x, begin.y);
    glVertex2f(end.x, end.y);
    glEnd();
    glPopMatrix();
}

ofxJoint::ofxJoint(XnSkeletonJoint j) : joint(j) {}

// The generator is dereferenced here and must not be null; depth may be null, and refreshes then
// do nothing. The record keeps a pointer to the generator's own node member, so the generator must
// outlive it. The neck limb starts at the head, which is why debugDraw() places the label by
// neck.begin.
ofxTrackedUser::ofxTrackedUser(ofxUserGenerator* generator, ofxDepthGenerator* depth)
    : neck(XN_SKEL_HEAD, XN_SKEL_NECK),
      leftShoulder(XN_SKEL_NECK, XN_SKEL_LEFT_SHOULDER),
      leftUpperArm(XN_SKEL_LEFT_SHOULDER, XN_SKEL_LEFT_ELBOW),
      leftLowerArm(XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND),
      rightShoulder(XN_SKEL_NECK, XN_SKEL_RIGHT_SHOULDER),
      rightUpperArm(XN_SKEL_RIGHT_SHOULDER, XN_SKEL_RIGHT_ELBOW),
      rightLowerArm(XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND),
      leftUpperTorso(XN_SKEL_LEFT_SHOULDER, XN_SKEL_TORSO),
      rightUpperTorso(XN_SKEL_RIGHT_SHOULDER, XN_SKEL_TORSO),
      leftLowerTorso(XN_SKEL_TORSO, XN_SKEL_LEFT_HIP),
      leftUpperLeg(XN_SKEL_LEFT_HIP, XN_SKEL_LEFT_KNEE),
      leftLowerLeg(XN_SKEL_LEFT_KNEE, XN_SKEL_LEFT_FOOT),
      rightLowerTorso(XN_SKEL_TORSO, XN_SKEL_RIGHT_HIP),
      rightUpperLeg(XN_SKEL_RIGHT_HIP, XN_SKEL_RIGHT_KNEE),
      rightLowerLeg(XN_SKEL_RIGHT_KNEE, XN_SKEL_RIGHT_FOOT),
      hip(XN_SKEL_LEFT_HIP, XN_SKEL_RIGHT_HIP),
      leftHand(XN_SKEL_LEFT_HAND),
      rightHand(XN_SKEL_RIGHT_HAND),
      userGenerator(generator),
      xnUserGenerator(generator->getXnUserGenerator()),
      depthGenerator(depth) {}

ofxLimb* ofxTrackedUser::limb(int index) {
    if (index < 0 || index >= kNumLimbs) return nullptr;
    return &(this->*kLimbTable[index]);
}

void ofxTrackedUser::updateLimb(ofxLimb& limb) {
    // A record of a generator that has no node yet has nothing to ask.
    if (!xnUserGenerator || !xnUserGenerator->IsValid() || !depthGenerator) return;
    // The skeleton capability's own C calls: every xn::SkeletonCapability made
    // registers for the context's shutdown on the heap, which would cost two
    // allocations per limb and slot every frame.
    const XnNodeHandle skeleton = xnUserGenerator->GetHandle();
    // Returning here leaves found as it was, so callers check isTracked before drawing.
    if (!xnIsSkeletonTracking(skeleton, id)) return;

    // Zero confidence unless the query fills them: a failed query counts as not located.
    XnSkeletonJointPosition start{};
    XnSkeletonJointPosition end{};
    xnGetSkeletonJointPosition(skeleton, id, limb.startJoint, &start);
    xnGetSkeletonJointPosition(skeleton, id, limb.endJoint, &end);
    // One weak joint drops the whole limb: confidences 0.9 and 0.2 give not found, while begin and
    // end keep their earlier values.
    if (!isJointLocated(start) || !isJointLocated(end)) {
        limb.found = false;
        return;
    }

    XnPoint3D points[2] = {start.position, end.position};
    // Both ends are converted in one call, with the same array as source and destination.
    depthGenerator->getXnDepthGenerator().ConvertRealWorldToProjective(2, points, points);
    limb.found = true;
    limb.begin.set(points[0].X, points[0].Y, points[0].Z);
    limb.end.set(points[1].X, points[1].Y, points[1].Z);
}

void ofxTrackedUser::updateJoint(ofxJoint& joint) {
    if (!xnUserGenerator || !xnUserGenerator->IsValid() || !depthGenerator) return;
    const XnNodeHandle skeleton = xnUserGenerator->GetHandle();
    if (!xnIsSkeletonTracking(skeleton, id)) return;

    XnSkeletonJointPosition at{};
    xnGetSkeletonJointPosition(skeleton, id, joint.joint, &at);
    // Stored before the test, so a weak reading still shows: at 0.1 the confidence becomes 0.1
    // while position stays at the last located point.
    joint.confidence = at.fConfidence;
    if (!isJointLocated(at)) return;
    XnPoint3D point = at.position;
    depthGenerator->getXnDepthGenerator().ConvertRealWorldToProjective(1, &point, &point);
    joint.position.set(point.X, point.Y, point.Z);
}

void ofxTrackedUser::updateBonePositions() {
    for (ofxLimb ofxTrackedUser::* member : kLimbTable) updateLimb(this->*member);
    updateJoint(leftHand);
    updateJoint(rightHand);
}

void ofxTrackedUser::debugDraw() {
    for (ofxLimb ofxTrackedUser::* member : kLimbTable) (this->*member).debugDraw();
    // The label does not depend on found: when the neck limb is not located, it stays at the last
    // stored head position.
    ofDrawBitmapString(ofToString(static_cast<int>(id)), neck.begin.x + 10, neck.begin.y);
}
