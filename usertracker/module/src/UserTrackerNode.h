#pragma once
// The user node OpenNI creates from this module: a thin adapter between OpenNI's
// user generator interface and the tracker core. Each new depth frame goes to
// Tracker::processFrame in UpdateData; the core's events are then raised through
// OpenNI's callbacks, on the thread that called the wait, with no lock held.
#include <XnModuleCppInterface.h>

#include <array>
#include <memory>
#include <vector>

#include "NodeEvents.h"
#include "PoseDetectionCapability.h"
#include "SkeletonCapability.h"
#include "usertracker/Tracker.h"

namespace usertracker_module {

// XML <Property> names the node answers to (see README.md).
constexpr const char* kPropNeedPose = "NeedPoseForCalibration";
constexpr const char* kPropPoseDetection = "PoseDetectionSupported";
constexpr const char* kPropSmoothing = "Smoothing";

class UserTrackerNode : public virtual xn::ModuleUserGenerator {
public:
    explicit UserTrackerNode(const xn::DepthGenerator& depth);
    ~UserTrackerNode() override;

    // For the capabilities.
    usertracker::Tracker& tracker() { return *tracker_; }
    NodeEvents& events() { return events_; }
    bool poseDetectionSupported() const { return poseDetectionSupported_; }
    void setNeedPose(bool need);
    void setSmoothing(float factor);
    void setProfile(usertracker::SkeletonProfile profile);

    // Production node.
    XnBool IsCapabilitySupported(const XnChar* strCapabilityName) override;
    XnStatus SetIntProperty(const XnChar* strName, XnUInt64 nValue) override;
    XnStatus SetRealProperty(const XnChar* strName, XnDouble dValue) override;
    XnStatus SetStringProperty(const XnChar* strName, const XnChar* strValue) override;
    XnStatus SetGeneralProperty(const XnChar* strName, XnUInt32 nBufferSize, const void* pBuffer) override;
    XnStatus GetIntProperty(const XnChar* strName, XnUInt64& nValue) const override;
    XnStatus GetRealProperty(const XnChar* strName, XnDouble& dValue) const override;
    XnStatus GetStringProperty(const XnChar* strName, XnChar* csValue, XnUInt32 nBufSize) const override;
    XnStatus GetGeneralProperty(const XnChar* strName, XnUInt32 nBufferSize, void* pBuffer) const override;

    // Generator.
    XnStatus StartGenerating() override;
    XnBool IsGenerating() override;
    void StopGenerating() override;
    XnStatus RegisterToGenerationRunningChange(XnModuleStateChangedHandler handler, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromGenerationRunningChange(XnCallbackHandle hCallback) override;
    XnStatus RegisterToNewDataAvailable(XnModuleStateChangedHandler handler, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromNewDataAvailable(XnCallbackHandle hCallback) override;
    XnBool IsNewDataAvailable(XnUInt64& nTimestamp) override;
    XnStatus UpdateData() override;
    XnUInt32 GetDataSize() override;
    XnUInt64 GetTimestamp() override;
    XnUInt32 GetFrameID() override;

    // User generator.
    XnUInt16 GetNumberOfUsers() override;
    XnStatus GetUsers(XnUserID* pUsers, XnUInt16& nUsers) override;
    XnStatus GetCoM(XnUserID user, XnPoint3D& com) override;
    XnStatus GetUserPixels(XnUserID user, XnSceneMetaData* pScene) override;
    XnStatus RegisterUserCallbacks(XnModuleUserHandler NewUserCB, XnModuleUserHandler LostUserCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterUserCallbacks(XnCallbackHandle hCallback) override;
    xn::ModuleSkeletonInterface* GetSkeletonInterface() override { return &skeleton_; }
    xn::ModulePoseDetectionInteface* GetPoseDetectionInteface() override { return &poseDetection_; }
    XnStatus RegisterToUserExit(XnModuleUserHandler UserExitCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromUserExit(XnCallbackHandle hCallback) override;
    XnStatus RegisterToUserReEnter(XnModuleUserHandler UserReEnterCB, void* pCookie, XnCallbackHandle& hCallback) override;
    void UnregisterFromUserReEnter(XnCallbackHandle hCallback) override;

private:
    static usertracker::CameraModel cameraOf(xn::DepthGenerator& depth);
    static void XN_CALLBACK_TYPE onDepthNewData(XnNodeHandle node, void* cookie);
    void resizeTo(const usertracker::CameraModel& camera);
    bool depthMirrored() const;
    void queueTrackerEvents();
    void deliverQueuedEvents();

    xn::DepthGenerator depth_;
    XnCallbackHandle depthNewData_ = nullptr;
    usertracker::TrackerConfig config_;
    std::unique_ptr<usertracker::Tracker> tracker_;
    std::vector<usertracker::TrackerEvent> drained_;  // this frame's events, reused frame after frame
    // Events not yet raised, in order. A handler that updates the context from a
    // callback gets its frames processed at once; their events join the queue and
    // are raised after those being raised, by the outermost update.
    std::vector<usertracker::TrackerEvent> queue_;
    bool delivering_ = false;
    NodeEvents events_;
    SkeletonCapability skeleton_;
    PoseDetectionCapability poseDetection_;
    bool poseDetectionSupported_ = true;
    bool generating_ = true;

    XnUInt32 lastDepthFrame_ = 0;
    XnUInt32 frameId_ = 0;
    XnUInt64 timestamp_ = 0;
    XnUInt32 fps_ = 0;
    bool newFrame_ = false;

    // One user's pixels for GetUserPixels(user != 0), per id so that maps handed
    // out for different users stay valid side by side; [0] for ids naming nobody.
    std::array<std::vector<XnLabel>, usertracker::kMaxUsers + 1> userMasks_;
};

}  // namespace usertracker_module
