/*
 * Answers OpenNI's skeleton calls by checking the arguments and forwarding to the node's tracker.
 * The joint selection is held here in active_, next to the tracker's own profile: the profile
 * decides what the tracker works on, and active_ decides what clients may read. Calibration and
 * tracking commands check that the user exists before they reach the tracker. Results of
 * calibration come back later through the node's event lists, whose subscriptions are also managed
 * here.
 */
#include "SkeletonCapability.h"

#include <cstring>

#include "Conversions.h"
#include "UserTrackerNode.h"

namespace usertracker_module {

namespace {

using usertracker::Joint;
using usertracker::JointEstimate;
using usertracker::UserId;

XnSkeletonJointPosition positionOf(const JointEstimate& e) {
    XnSkeletonJointPosition out;
    out.position = toXn(e.position);
    out.fConfidence = e.confidence;
    return out;
}

// The nine matrix elements are copied index for index, so the core's element order is handed to
// OpenNI unchanged.
XnSkeletonJointOrientation orientationOf(const JointEstimate& e) {
    XnSkeletonJointOrientation out;
    for (int i = 0; i < 9; ++i) {
        out.orientation.elements[i] = e.orientation[static_cast<std::size_t>(i)];
    }
    out.fConfidence = e.orientationConfidence;
    return out;
}

}  // namespace

// Starts with every joint selected, without asking the tracker for its profile.
SkeletonCapability::SkeletonCapability(UserTrackerNode& node) : node_(node) {
    active_.fill(true);
}

// Sets the profile first and then reads back which joints it covers, so active_ follows the
// tracker's own definition of a profile. This overwrites any joints chosen one by one, and it
// notifies nobody; callers do that once their change is complete.
void SkeletonCapability::selectJoints(usertracker::SkeletonProfile profile) {
    node_.setProfile(profile);
    for (int i = 0; i < usertracker::kJointCount; ++i) {
        active_[static_cast<std::size_t>(i)] = node_.tracker().jointActive(static_cast<Joint>(i));
    }
}

// Available means that the joint has a counterpart in the core, whether or not it is currently
// active; the converted value is discarded.
XnBool SkeletonCapability::IsJointAvailable(XnSkeletonJoint eJoint) {
    Joint joint;
    return toCoreJoint(eJoint, &joint) ? TRUE : FALSE;
}

XnBool SkeletonCapability::IsProfileAvailable(XnSkeletonProfile eProfile) {
    usertracker::SkeletonProfile profile;
    return toCoreProfile(eProfile, &profile) ? TRUE : FALSE;
}

XnStatus SkeletonCapability::SetSkeletonProfile(XnSkeletonProfile eProfile) {
    usertracker::SkeletonProfile profile;
    if (!toCoreProfile(eProfile, &profile)) {
        return XN_STATUS_BAD_PARAM;
    }
    selectJoints(profile);
    // Raised after the selection is updated, so a handler that asks for the active joints sees the
    // new set.
    NodeEvents::notify(node_.events().jointConfiguration);
    return XN_STATUS_OK;
}

// Switches one joint and leaves the others as clients see them. Switching off changes only
// active_, so the tracker's profile stays as wide as it was.
XnStatus SkeletonCapability::SetJointActive(XnSkeletonJoint eJoint, XnBool bState) {
    Joint joint;
    if (!toCoreJoint(eJoint, &joint)) {
        return XN_STATUS_BAD_PARAM;
    }
    // A joint outside the current profile needs a wider one. Under the upper-body profile, turning
    // on a knee the tracker leaves out selects All, which would mark every joint active; putting
    // the saved selection back leaves the knee as the only addition.
    if (bState && !node_.tracker().jointActive(joint)) {
        const auto kept = active_;
        selectJoints(usertracker::SkeletonProfile::All);
        active_ = kept;
    }
    // Any nonzero XnBool counts as on.
    active_[static_cast<std::size_t>(joint)] = bState != FALSE;
    NodeEvents::notify(node_.events().jointConfiguration);
    return XN_STATUS_OK;
}

XnBool SkeletonCapability::IsJointActive(XnSkeletonJoint eJoint) {
    Joint joint;
    // The conversion runs first, so active_ is indexed only with a joint that was written; an
    // untranslatable joint yields FALSE.
    return toCoreJoint(eJoint, &joint) && active_[static_cast<std::size_t>(joint)] ? TRUE : FALSE;
}

XnStatus SkeletonCapability::RegisterToJointConfigurationChange(XnModuleStateChangedHandler handler, void* pCookie,
                                                                XnCallbackHandle& hCallback) {
    hCallback = node_.events().jointConfiguration.add(handler, pCookie);
    return XN_STATUS_OK;
}

void SkeletonCapability::UnregisterFromJointConfigurationChange(XnCallbackHandle hCallback) {
    node_.events().jointConfiguration.remove(hCallback);
}

// On entry nJoints is the capacity of pJoints, on success the number written. Joints come out in
// the core's order, not in the order they were activated.
XnStatus SkeletonCapability::EnumerateActiveJoints(XnSkeletonJoint* pJoints, XnUInt16& nJoints) {
    if (pJoints == nullptr) {
        return XN_STATUS_NULL_OUTPUT_PTR;
    }
    XnUInt16 count = 0;
    for (int i = 0; i < usertracker::kJointCount; ++i) {
        if (!active_[static_cast<std::size_t>(i)]) {
            continue;
        }
        // Tested only when a further active joint turns up, so an exact fit succeeds. With room
        // for 2 and 3 active joints, two are written, the third overflows, and nJoints still holds
        // 2.
        if (count == nJoints) {
            return XN_STATUS_OUTPUT_BUFFER_OVERFLOW;
        }
        pJoints[count++] = toXnJoint(static_cast<Joint>(i));
    }
    nJoints = count;
    return XN_STATUS_OK;
}

// Common check of the three joint queries. A failure leaves the estimate untouched, and the
// queries depend on this: they pass a default-constructed one and convert it whatever the status.
XnStatus SkeletonCapability::jointOf(XnUserID user, XnSkeletonJoint eJoint, JointEstimate* estimate) {
    UserId id;
    Joint joint;
    // The order of the tests fixes which status wins: an unsupported joint is reported before an
    // unknown user, then a user not being tracked, and last a joint that is switched off.
    if (!toCoreJoint(eJoint, &joint)) {
        return XN_STATUS_BAD_PARAM;
    }
    if (!toCoreUser(user, &id) || !node_.tracker().hasUser(id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    if (!node_.tracker().isTracking(id)) {
        return XN_STATUS_USER_IS_NOT_BEING_TRACKED;
    }
    if (!active_[static_cast<std::size_t>(joint)]) {
        return XN_STATUS_JOINT_IS_NOT_ACTIVE;
    }
    *estimate = node_.tracker().joint(id, joint);
    return XN_STATUS_OK;
}

// Every joint query fills its output, also when it fails: a zero-confidence joint
// at the origin, so callers that ignore the status read nothing stale.
XnStatus SkeletonCapability::GetSkeletonJoint(XnUserID user, XnSkeletonJoint eJoint,
                                              XnSkeletonJointTransformation& jointTransformation) {
    JointEstimate estimate;
    const XnStatus status = jointOf(user, eJoint, &estimate);
    jointTransformation.position = positionOf(estimate);
    jointTransformation.orientation = orientationOf(estimate);
    return status;
}

// Fills the output on failure as well, from the default estimate.
XnStatus SkeletonCapability::GetSkeletonJointPosition(XnUserID user, XnSkeletonJoint eJoint,
                                                      XnSkeletonJointPosition& pJointPosition) {
    JointEstimate estimate;
    const XnStatus status = jointOf(user, eJoint, &estimate);
    pJointPosition = positionOf(estimate);
    return status;
}

XnStatus SkeletonCapability::GetSkeletonJointOrientation(XnUserID user, XnSkeletonJoint eJoint,
                                                         XnSkeletonJointOrientation& pJointOrientation) {
    JointEstimate estimate;
    const XnStatus status = jointOf(user, eJoint, &estimate);
    // The confidence written here is the orientation's own, separate from the one given with the
    // position.
    pJointOrientation = orientationOf(estimate);
    return status;
}

// The three state queries answer FALSE for an id outside the core's range without asking the
// tracker. The && binds tighter than the conditional, so both tests decide the result.
XnBool SkeletonCapability::IsTracking(XnUserID user) {
    UserId id;
    return toCoreUser(user, &id) && node_.tracker().isTracking(id) ? TRUE : FALSE;
}

XnBool SkeletonCapability::IsCalibrated(XnUserID user) {
    UserId id;
    return toCoreUser(user, &id) && node_.tracker().isCalibrated(id) ? TRUE : FALSE;
}

XnBool SkeletonCapability::IsCalibrating(XnUserID user) {
    UserId id;
    return toCoreUser(user, &id) && node_.tracker().isCalibrating(id) ? TRUE : FALSE;
}

// Runs a tracker command that takes only the user id, after checking that the user exists.
// Commands with a further argument or a result to report, such as requestCalibration and
// startTracking, make the same check themselves.
XnStatus SkeletonCapability::withUser(XnUserID user, void (usertracker::Tracker::*command)(UserId)) {
    UserId id;
    if (!toCoreUser(user, &id) || !node_.tracker().hasUser(id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    (node_.tracker().*command)(id);
    return XN_STATUS_OK;
}

XnStatus SkeletonCapability::RequestCalibration(XnUserID user, XnBool bForce) {
    UserId id;
    if (!toCoreUser(user, &id) || !node_.tracker().hasUser(id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    // XN_STATUS_OK below means only that the request was passed on; how the calibration ends is
    // reported to the calibration subscribers.
    node_.tracker().requestCalibration(id, bForce != FALSE);
    return XN_STATUS_OK;
}

XnStatus SkeletonCapability::AbortCalibration(XnUserID user) {
    UserId id;
    if (!toCoreUser(user, &id) || !node_.tracker().hasUser(id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    node_.tracker().abortCalibration(id);
    return XN_STATUS_OK;
}

// Calibrations are not kept anywhere: every user calibrates afresh.
XnStatus SkeletonCapability::SaveCalibrationDataToFile(XnUserID, const XnChar*) { return XN_STATUS_NOT_IMPLEMENTED; }
XnStatus SkeletonCapability::LoadCalibrationDataFromFile(XnUserID, const XnChar*) { return XN_STATUS_NOT_IMPLEMENTED; }
XnStatus SkeletonCapability::SaveCalibrationData(XnUserID, XnUInt32) { return XN_STATUS_NOT_IMPLEMENTED; }
XnStatus SkeletonCapability::LoadCalibrationData(XnUserID, XnUInt32) { return XN_STATUS_NOT_IMPLEMENTED; }
// With nothing stored, there is nothing to clear, so this succeeds while saving and loading are
// refused.
XnStatus SkeletonCapability::ClearCalibrationData(XnUInt32) { return XN_STATUS_OK; }
XnBool SkeletonCapability::IsCalibrationData(XnUInt32) { return FALSE; }

// Tracking needs a calibration.
XnStatus SkeletonCapability::StartTracking(XnUserID user) {
    UserId id;
    if (!toCoreUser(user, &id) || !node_.tracker().hasUser(id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    // The tracker decides whether tracking can start; its refusal becomes an invalid operation,
    // distinct from the unknown user above.
    return node_.tracker().startTracking(id) ? XN_STATUS_OK : XnStatus{XN_STATUS_INVALID_OPERATION};
}

XnStatus SkeletonCapability::StopTracking(XnUserID user) {
    return withUser(user, &usertracker::Tracker::stopTracking);
}

XnStatus SkeletonCapability::Reset(XnUserID user) {
    return withUser(user, &usertracker::Tracker::reset);
}

XnBool SkeletonCapability::NeedPoseForCalibration() {
    return node_.tracker().needPoseForCalibration() ? TRUE : FALSE;
}

// OpenNI hands a buffer of XN_MAX_NAME_LENGTH characters.
XnStatus SkeletonCapability::GetCalibrationPose(XnChar* strPose) {
    if (strPose == nullptr) {
        return XN_STATUS_NULL_OUTPUT_PTR;
    }
    // Uses the same constant that pose detection compares against, so the name returned here is
    // accepted by StartPoseDetection. With its terminator it takes four characters.
    const char* pose = node_.tracker().needPoseForCalibration() ? kPsiPose : "";
    std::strcpy(strPose, pose);
    return XN_STATUS_OK;
}

XnStatus SkeletonCapability::SetSmoothing(XnFloat fSmoothingFactor) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too. The limits 0 and 1 are accepted.
    if (!(fSmoothingFactor >= 0.0f && fSmoothingFactor <= 1.0f)) {
        return XN_STATUS_BAD_PARAM;
    }
    node_.setSmoothing(fSmoothingFactor);
    return XN_STATUS_OK;
}

// Registers the paired style: the end callback gets a success flag only. Clients that want the
// reason for a failure register for calibration complete, which gets a status.
XnStatus SkeletonCapability::RegisterCalibrationCallbacks(XnModuleCalibrationStart CalibrationStartCB,
                                                          XnModuleCalibrationEnd CalibrationEndCB, void* pCookie,
                                                          XnCallbackHandle& hCallback) {
    hCallback = node_.events().calibration.add(CalibrationHandlers{CalibrationStartCB, CalibrationEndCB}, pCookie);
    return XN_STATUS_OK;
}

void SkeletonCapability::UnregisterCalibrationCallbacks(XnCallbackHandle hCallback) {
    // The handle must come from RegisterCalibrationCallbacks; handles of the other calibration
    // lists are numbered separately and may coincide with it.
    node_.events().calibration.remove(hCallback);
}

XnStatus SkeletonCapability::RegisterToCalibrationInProgress(XnModuleCalibrationInProgress CalibrationInProgressCB,
                                                             void* pCookie, XnCallbackHandle& hCallback) {
    hCallback = node_.events().calibrationInProgress.add(CalibrationInProgressCB, pCookie);
    return XN_STATUS_OK;
}

void SkeletonCapability::UnregisterFromCalibrationInProgress(XnCallbackHandle hCallback) {
    node_.events().calibrationInProgress.remove(hCallback);
}

XnStatus SkeletonCapability::RegisterToCalibrationComplete(XnModuleCalibrationComplete CalibrationCompleteCB,
                                                           void* pCookie, XnCallbackHandle& hCallback) {
    hCallback = node_.events().calibrationComplete.add(CalibrationCompleteCB, pCookie);
    return XN_STATUS_OK;
}

void SkeletonCapability::UnregisterFromCalibrationComplete(XnCallbackHandle hCallback) {
    node_.events().calibrationComplete.remove(hCallback);
}

// Subscribes to the same event as the start half of RegisterCalibrationCallbacks, so a client
// registered in both ways is called twice per calibration start.
XnStatus SkeletonCapability::RegisterToCalibrationStart(XnModuleCalibrationStart handler, void* pCookie,
                                                        XnCallbackHandle& hCallback) {
    hCallback = node_.events().calibrationStart.add(handler, pCookie);
    return XN_STATUS_OK;
}

void SkeletonCapability::UnregisterFromCalibrationStart(XnCallbackHandle hCallback) {
    node_.events().calibrationStart.remove(hCallback);
}

}  // namespace usertracker_module
