#pragma once
// "User::PoseDetection" of the user node: the one pose "Psi", detected per user by
// the tracker core. While the node's configuration hides the capability, the
// registrations still work (OpenNI subscribes at creation) but detection requests
// are refused.
#include <XnModuleCppInterface.h>

#include "usertracker/Types.h"

namespace usertracker_module {

class UserTrackerNode;

constexpr const char* kPsiPose = "Psi";

class PoseDetectionCapability : public xn::ModulePoseDetectionInteface {
public:
    explicit PoseDetectionCapability(UserTrackerNode& node) : node_(node) {}

    XnUInt32 GetNumberOfPoses() override;
    XnStatus GetAvailablePoses(XnChar** pstrPoses, XnUInt32& nPoses) override;
    XnStatus GetAllAvailablePoses(XnChar** pstrPoses, XnUInt32 nNameLength, XnUInt32& nPoses) override;
    XnStatus StartPoseDetection(const XnChar* strPose, XnUserID user) override;
    XnStatus StopPoseDetection(XnUserID user) override;
    XnStatus StopSinglePoseDetection(XnUserID user, const XnChar* strPose) override;
    XnStatus RegisterToPoseDetectionCallbacks(XnModulePoseDetectionCallback StartPoseCB, XnModulePoseDetectionCallback EndPoseCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromPoseDetectionCallbacks(XnCallbackHandle hCallback) override;
    XnStatus RegisterToPoseDetectionInProgress(XnModulePoseDetectionInProgressCallback InProgressCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromPoseDetectionInProgress(XnCallbackHandle hCallback) override;
    XnStatus RegisterToPoseDetected(XnModulePoseDetectionCallback handler, void* pCookie, XnCallbackHandle& hCallback) override;
    XnStatus RegisterToOutOfPose(XnModulePoseDetectionCallback handler, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromPoseDetected(XnCallbackHandle hCallback) override;
    void UnregisterFromOutOfPose(XnCallbackHandle hCallback) override;

private:
    XnStatus checkRequest(const XnChar* strPose, XnUserID user, usertracker::UserId* id);

    UserTrackerNode& node_;
};

}  // namespace usertracker_module
