#pragma once
// The client side of calibration as the application drives it: a new user is
// calibrated at once, or first asked for the "Psi" pose when the node needs one;
// a detected pose starts the calibration; a finished calibration starts tracking,
// a failed one starts over. Subscribes through the older paired registrations or
// the newer single ones.
#include <XnCppWrapper.h>

namespace usertracker_module_test {

class CalibrationFlow {
public:
    enum class Style { Older, Newer };
    // skipPose: calibrate at once even when the node needs a pose first.
    CalibrationFlow(xn::UserGenerator& user, Style style, bool skipPose = false);
    ~CalibrationFlow();
    CalibrationFlow(const CalibrationFlow&) = delete;
    CalibrationFlow& operator=(const CalibrationFlow&) = delete;

    int requests = 0;        // calibrations requested
    int poseRequests = 0;    // pose detections started
    int trackingStarts = 0;  // StartTracking calls that succeeded

private:
    void onNewUser(XnUserID user);
    void onPose(XnUserID user);
    void onCalibrationEnd(XnUserID user, bool success);
    bool waitForPose() const;

    static void XN_CALLBACK_TYPE newUser(xn::UserGenerator&, XnUserID user, void* cookie);
    static void XN_CALLBACK_TYPE lostUser(xn::UserGenerator&, XnUserID, void*) {}
    static void XN_CALLBACK_TYPE start(xn::SkeletonCapability&, XnUserID, void*) {}
    static void XN_CALLBACK_TYPE end(xn::SkeletonCapability&, XnUserID user, XnBool ok, void* cookie);
    static void XN_CALLBACK_TYPE complete(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus s, void* cookie);
    static void XN_CALLBACK_TYPE pose(xn::PoseDetectionCapability&, const XnChar*, XnUserID user, void* cookie);

    xn::UserGenerator& user_;
    Style style_;
    bool skipPose_;
    XnCallbackHandle users_ = nullptr, calibration_ = nullptr, pose_ = nullptr;
};

}  // namespace usertracker_module_test
