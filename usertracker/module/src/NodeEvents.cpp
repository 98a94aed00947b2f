/*
 * Turns one tracker event into calls on the subscriber lists that match its kind. Where OpenNI has
 * two registration styles for an event, the paired list is raised first and the single-callback
 * list after it. Core statuses are translated to OpenNI's just before the call. The lists do their
 * own locking and tolerate changes made by handlers, so no lock is taken here.
 */
#include "NodeEvents.h"

namespace usertracker_module {

namespace {

using Kind = usertracker::TrackerEvent::Kind;
using Status = usertracker::TrackerEvent::Status;

// Gives the reason reported for a failed calibration or for one in progress. Several core statuses
// may share an OpenNI value: a hidden body and a missing body both become the torso status.
XnCalibrationStatus calibrationStatus(Status status) {
    switch (status) {
        case Status::Ok: return XN_CALIBRATION_STATUS_OK;
        case Status::TimedOut: return XN_CALIBRATION_STATUS_TIMEOUT_FAIL;
        case Status::Aborted: return XN_CALIBRATION_STATUS_MANUAL_ABORT;
        case Status::Reset: return XN_CALIBRATION_STATUS_MANUAL_RESET;
        case Status::UserLost: return XN_CALIBRATION_STATUS_NO_USER;
        case Status::NotInPose: return XN_CALIBRATION_STATUS_POSE;
        case Status::CutAtTop: return XN_CALIBRATION_STATUS_TOP_FOV;
        case Status::CutAtSide: return XN_CALIBRATION_STATUS_SIDE_FOV;
        case Status::NoHead: return XN_CALIBRATION_STATUS_HEAD;
        case Status::BodyHidden:
        case Status::NoBody: return XN_CALIBRATION_STATUS_TORSO;
    }
    // The switch has no default, so a status outside its cases ends here and is reported as a
    // timeout.
    return XN_CALIBRATION_STATUS_TIMEOUT_FAIL;
}

// Pose detection distinguishes fewer causes than calibration does, so a status without a case of
// its own is reported as OK.
XnPoseDetectionStatus poseStatus(Status status) {
    switch (status) {
        case Status::CutAtTop: return XN_POSE_DETECTION_STATUS_TOP_FOV;
        case Status::CutAtSide: return XN_POSE_DETECTION_STATUS_SIDE_FOV;
        case Status::NoBody: return XN_POSE_DETECTION_STATUS_ERROR;
        default: return XN_POSE_DETECTION_STATUS_OK;
    }
}

}  // namespace

void NodeEvents::raise(const usertracker::TrackerEvent& event) {
    const XnUserID user = event.user;
    // Points into the event's own string, so handlers receive a name that is valid only as long as
    // the event is; one that needs it later must copy it.
    const char* poseName = event.pose.c_str();
    switch (event.kind) {
        case Kind::NewUser:
            users.raise([&](const UserHandlers& h, void* cookie) {
                // A subscriber registers both callbacks of a pair under one handle and may leave
                // either null, so each is tested on its own.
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
            // This raise counts its subscribers only now, so a handler of the paired list above
            // that subscribes here is still called for the same event.
            calibrationStart.raise([&](XnModuleCalibrationStart h, void* cookie) {
                if (h != nullptr) h(user, cookie);
            });
            break;
        case Kind::CalibrationEnd: {
            const XnBool success = event.success ? TRUE : FALSE;
            // The success flag wins over the event's status, so the boolean given to the paired
            // handlers and the status given to the single ones cannot contradict each other.
            const XnCalibrationStatus status =
                event.success ? XN_CALIBRATION_STATUS_OK : calibrationStatus(event.status);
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
        case Kind::PoseInProgress: {
            const XnPoseDetectionStatus status = poseStatus(event.status);
            // Progress exists only in the single-callback style, so there is no paired list to
            // raise.
            poseInProgress.raise([&](XnModulePoseDetectionInProgressCallback h, void* cookie) {
                if (h != nullptr) h(poseName, user, status, cookie);
            });
            break;
        }
        case Kind::CalibrationInProgress: {
            const XnCalibrationStatus status = calibrationStatus(event.status);
            calibrationInProgress.raise([&](XnModuleCalibrationInProgress h, void* cookie) {
                if (h != nullptr) h(user, status, cookie);
            });
            break;
        }
    }
}

// Raises a list whose handlers take nothing but their cookie; they learn that something changed
// and must query the node for what.
void NodeEvents::notify(CallbackList<XnModuleStateChangedHandler>& list) {
    list.raise([](XnModuleStateChangedHandler h, void* cookie) {
        if (h != nullptr) h(cookie);
    });
}

}  // namespace usertracker_module
