#pragma once
// Subscribes to every event of a user node, through the older paired
// registrations and the newer single ones, and writes down what arrives as text:
// "new", "lost", "calibration start", "calibration end ok|failed",
// "calibration complete <status>", "calibration progress", "pose Psi",
// "out of pose Psi", "pose progress Psi", "exit", "reenter"; each with its user.
#include <XnCppWrapper.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace usertracker_module_test {

class EventLog {
public:
    explicit EventLog(xn::UserGenerator& user);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    struct Event {
        std::string what;
        XnUserID user;
        XnUInt32 frame;  // the user node's frame when it arrived
    };
    std::vector<Event> older;  // paired registrations
    std::vector<Event> newer;  // single registrations
    // Called after every logged event.
    std::function<void(const Event&)> onEvent;

    // What happened to one user, in arrival order; without the per-frame progress events.
    static std::vector<std::string> about(const std::vector<Event>& log, XnUserID user);
    // The frame of the first event of that text for that user, or 0.
    static XnUInt32 frameOf(const std::vector<Event>& log, const std::string& what, XnUserID user);
    static std::string describe(const std::vector<Event>& log);

    void unregisterAll();

private:
    void add(std::vector<Event>& log, std::string what, XnUserID user);

    static void XN_CALLBACK_TYPE onNewUser(xn::UserGenerator&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onLostUser(xn::UserGenerator&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onExit(xn::UserGenerator&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onReEnter(xn::UserGenerator&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onOldStart(xn::SkeletonCapability&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onOldEnd(xn::SkeletonCapability&, XnUserID user, XnBool ok, void* cookie);
    static void XN_CALLBACK_TYPE onStart(xn::SkeletonCapability&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onProgress(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus, void* cookie);
    static void XN_CALLBACK_TYPE onComplete(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus s, void* cookie);
    static void XN_CALLBACK_TYPE onOldPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onOldOutOfPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onOutOfPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE onPoseProgress(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user,
                                                XnPoseDetectionStatus, void* cookie);

    xn::UserGenerator& user_;
    bool registered_ = false;
    XnCallbackHandle users_ = nullptr, exit_ = nullptr, reEnter_ = nullptr;
    XnCallbackHandle oldCalibration_ = nullptr, start_ = nullptr, progress_ = nullptr, complete_ = nullptr;
    XnCallbackHandle oldPose_ = nullptr, pose_ = nullptr, outOfPose_ = nullptr, poseProgress_ = nullptr;
};

}  // namespace usertracker_module_test
