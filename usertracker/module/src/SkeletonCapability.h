#pragma once
// "User::Skeleton" of the user node: calibration, tracking and joints, forwarded to
// the tracker core. Commands only record intent; the next frame acts on them.
#include <XnModuleCppInterface.h>

#include <array>

#include "usertracker/Tracker.h"

namespace usertracker_module {

class UserTrackerNode;

class SkeletonCapability : public xn::ModuleSkeletonInterface {
public:
    explicit SkeletonCapability(UserTrackerNode& node);

    XnBool IsJointAvailable(XnSkeletonJoint eJoint) override;
    XnBool IsProfileAvailable(XnSkeletonProfile eProfile) override;
    XnStatus SetSkeletonProfile(XnSkeletonProfile eProfile) override;
    XnStatus SetJointActive(XnSkeletonJoint eJoint, XnBool bState) override;
    XnBool IsJointActive(XnSkeletonJoint eJoint) override;
    XnStatus RegisterToJointConfigurationChange(XnModuleStateChangedHandler handler, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromJointConfigurationChange(XnCallbackHandle hCallback) override;
    XnStatus EnumerateActiveJoints(XnSkeletonJoint* pJoints, XnUInt16& nJoints) override;
    XnStatus GetSkeletonJoint(XnUserID user, XnSkeletonJoint eJoint, XnSkeletonJointTransformation& jointTransformation) override;
    XnStatus GetSkeletonJointPosition(XnUserID user, XnSkeletonJoint eJoint, XnSkeletonJointPosition& pJointPosition) override;
    XnStatus GetSkeletonJointOrientation(XnUserID user, XnSkeletonJoint eJoint, XnSkeletonJointOrientation& pJointOrientation) override;
    XnBool IsTracking(XnUserID user) override;
    XnBool IsCalibrated(XnUserID user) override;
    XnBool IsCalibrating(XnUserID user) override;
    XnStatus RequestCalibration(XnUserID user, XnBool bForce) override;
    XnStatus AbortCalibration(XnUserID user) override;
    XnStatus SaveCalibrationDataToFile(XnUserID user, const XnChar* strFileName) override;
    XnStatus LoadCalibrationDataFromFile(XnUserID user, const XnChar* strFileName) override;
    XnStatus SaveCalibrationData(XnUserID user, XnUInt32 nSlot) override;
    XnStatus LoadCalibrationData(XnUserID user, XnUInt32 nSlot) override;
    XnStatus ClearCalibrationData(XnUInt32 nSlot) override;
    XnBool IsCalibrationData(XnUInt32 nSlot) override;
    XnStatus StartTracking(XnUserID user) override;
    XnStatus StopTracking(XnUserID user) override;
    XnStatus Reset(XnUserID user) override;
    XnBool NeedPoseForCalibration() override;
    XnStatus GetCalibrationPose(XnChar* strPose) override;
    XnStatus SetSmoothing(XnFloat fSmoothingFactor) override;
    XnStatus RegisterCalibrationCallbacks(XnModuleCalibrationStart CalibrationStartCB, XnModuleCalibrationEnd CalibrationEndCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterCalibrationCallbacks(XnCallbackHandle hCallback) override;
    XnStatus RegisterToCalibrationInProgress(XnModuleCalibrationInProgress CalibrationInProgressCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromCalibrationInProgress(XnCallbackHandle hCallback) override;
    XnStatus RegisterToCalibrationComplete(XnModuleCalibrationComplete CalibrationCompleteCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromCalibrationComplete(XnCallbackHandle hCallback) override;
    XnStatus RegisterToCalibrationStart(XnModuleCalibrationStart handler, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromCalibrationStart(XnCallbackHandle hCallback) override;

private:
    // Looks up a tracked joint of a known user; fills *estimate or says why not.
    XnStatus jointOf(XnUserID user, XnSkeletonJoint eJoint, usertracker::JointEstimate* estimate);
    XnStatus withUser(XnUserID user, void (usertracker::Tracker::*command)(usertracker::UserId));
    void selectJoints(usertracker::SkeletonProfile profile);

    UserTrackerNode& node_;
    // Joints reported: those of the selected profile, changed one by one with
    // SetJointActive. The core tracks whole profiles only, so switching on a joint
    // outside the profile makes it track every joint and the rest is masked here.
    std::array<bool, usertracker::kJointCount> active_{};
};

}  // namespace usertracker_module
