#include "NodeEvents.h"

namespace usertracker_module {

namespace {

using Kind = usertracker::TrackerEvent::Kind;

}  // namespace

void NodeEvents::raise(const usertracker::TrackerEvent& event, XnCalibrationStatus failureStatus) {
    const XnUserID user = event.user;
    const char* poseName = event.pose.c_str();
    switch (event.kind) {
        case Kind::NewUser:
            users.raise([&](const UserHandlers& h, void* cookie) {
                if (h.newUser != nullptr) h.newUser(user, cookie);
            });
            break;
        case Kind::LostUser:
            users.raise([&](const UserHandlers& h, void* cookie) {
                if (h.lostUser != nullptr) h.lostUser(user, cookie);
            });
            break;
        case Kind::CalibrationStart:
            calibration.raise([&](const CalibrationHandlers& h, void* cookie) {
                if (h.start != nullptr) h.start(user, cookie);
            });
            calibrationStart.raise([&](XnModuleCalibrationStart h, void* cookie) {
                if (h != nullptr) h(user, cookie);
            });
            break;
        case Kind::CalibrationEnd: {
            const XnBool success = event.success ? TRUE : FALSE;
            const XnCalibrationStatus status = event.success ? XN_CALIBRATION_STATUS_OK : failureStatus;
            calibration.raise([&](const CalibrationHandlers& h, void* cookie) {
                if (h.end != nullptr) h.end(user, success, cookie);
            });
            calibrationComplete.raise([&](XnModuleCalibrationComplete h, void* cookie) {
                if (h != nullptr) h(user, status, cookie);
            });
            break;
        }
        case Kind::PoseDetected:
            pose.raise([&](const PoseHandlers& h, void* cookie) {
                if (h.detected != nullptr) h.detected(poseName, user, cookie);
            });
            poseDetected.raise([&](XnModulePoseDetectionCallback h, void* cookie) {
                if (h != nullptr) h(poseName, user, cookie);
            });
            break;
        case Kind::OutOfPose:
            pose.raise([&](const PoseHandlers& h, void* cookie) {
                if (h.outOfPose != nullptr) h.outOfPose(poseName, user, cookie);
            });
            outOfPose.raise([&](XnModulePoseDetectionCallback h, void* cookie) {
                if (h != nullptr) h(poseName, user, cookie);
            });
            break;
        case Kind::PoseInProgress:
            poseInProgress.raise([&](XnModulePoseDetectionInProgressCallback h, void* cookie) {
                if (h != nullptr) h(poseName, user, XN_POSE_DETECTION_STATUS_OK, cookie);
            });
            break;
    }
}

void NodeEvents::notify(CallbackList<XnModuleStateChangedHandler>& list) {
    list.raise([](XnModuleStateChangedHandler h, void* cookie) {
        if (h != nullptr) h(cookie);
    });
}

}  // namespace usertracker_module
