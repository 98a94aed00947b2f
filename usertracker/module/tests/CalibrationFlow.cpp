// The older registrations are deprecated in OpenNI's 1.5 headers; the application uses them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wattribute-warning"

#include "CalibrationFlow.h"

namespace usertracker_module_test {

namespace {

// The cookie must be the CalibrationFlow pointer given at registration, since the cast cannot
// check it.
CalibrationFlow& flowOf(void* cookie) { return *static_cast<CalibrationFlow*>(cookie); }

}  // namespace

// Registers this object's address as cookie, so it must stay in place until the destructor runs.
// The style selects which pair of OpenNI registrations is used, and both lead to the same
// handlers.
CalibrationFlow::CalibrationFlow(xn::UserGenerator& user, Style style, bool skipPose)
    : user_(user), style_(style), skipPose_(skipPose) {
    user_.RegisterUserCallbacks(newUser, lostUser, this, users_);
    xn::SkeletonCapability skeleton = user_.GetSkeletonCap();
    xn::PoseDetectionCapability poses = user_.GetPoseDetectionCap();
    if (style_ == Style::Older) {
        skeleton.RegisterCalibrationCallbacks(start, end, this, calibration_);
        poses.RegisterToPoseCallbacks(pose, nullptr, this, pose_);
    } else {
        skeleton.RegisterToCalibrationComplete(complete, this, calibration_);
        poses.RegisterToPoseDetected(pose, this, pose_);
    }
}

CalibrationFlow::~CalibrationFlow() {
    user_.UnregisterUserCallbacks(users_);
    xn::SkeletonCapability skeleton = user_.GetSkeletonCap();
    xn::PoseDetectionCapability poses = user_.GetPoseDetectionCap();
    // Handles must go back through the same API that issued them, so this branch has to match the
    // one in the constructor.
    if (style_ == Style::Older) {
        skeleton.UnregisterCalibrationCallbacks(calibration_);
        poses.UnregisterFromPoseCallbacks(pose_);
    } else {
        skeleton.UnregisterFromCalibrationComplete(calibration_);
        poses.UnregisterFromPoseDetected(pose_);
    }
}

// Asked anew each time, so a changed pose setting applies to the next new user or retry.
bool CalibrationFlow::waitForPose() const { return !skipPose_ && user_.GetSkeletonCap().NeedPoseForCalibration(); }

// Also the retry path after a failed calibration. The counters rise only when OpenNI accepts the
// request.
void CalibrationFlow::onNewUser(XnUserID user) {
    if (waitForPose()) {
        if (user_.GetPoseDetectionCap().StartPoseDetection("Psi", user) == XN_STATUS_OK) ++poseRequests;
    } else if (user_.GetSkeletonCap().RequestCalibration(user, TRUE) == XN_STATUS_OK) {
        ++requests;
    }
}

void CalibrationFlow::onPose(XnUserID user) {
    // Detection is stopped first so that a user who keeps holding the pose does not set off
    // further requests.
    user_.GetPoseDetectionCap().StopPoseDetection(user);
    if (user_.GetSkeletonCap().RequestCalibration(user, TRUE) == XN_STATUS_OK) ++requests;
}

// A failure starts over from the first step. With a pose needed and one failure before success,
// poseRequests ends at 2, requests at 2 and trackingStarts at 1; without the pose, poseRequests
// stays 0.
void CalibrationFlow::onCalibrationEnd(XnUserID user, bool success) {
    if (success) {
        if (user_.GetSkeletonCap().StartTracking(user) == XN_STATUS_OK) ++trackingStarts;
    } else {
        onNewUser(user);
    }
}

void CalibrationFlow::newUser(xn::UserGenerator&, XnUserID user, void* cookie) { flowOf(cookie).onNewUser(user); }
void CalibrationFlow::end(xn::SkeletonCapability&, XnUserID user, XnBool ok, void* cookie) {
    flowOf(cookie).onCalibrationEnd(user, ok != FALSE);
}
void CalibrationFlow::complete(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus s, void* cookie) {
    // Any status other than OK counts as failure and leads to a retry.
    flowOf(cookie).onCalibrationEnd(user, s == XN_CALIBRATION_STATUS_OK);
}
void CalibrationFlow::pose(xn::PoseDetectionCapability&, const XnChar*, XnUserID user, void* cookie) {
    flowOf(cookie).onPose(user);
}

}  // namespace usertracker_module_test
