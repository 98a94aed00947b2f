#pragma once
// Every subscriber list of the user node, and the translation of a tracker event
// into the OpenNI callbacks of both registration styles: the older paired ones
// (user new/lost, calibration start/end, pose detected/out of pose) and the newer
// single ones (calibration start/complete, pose detected, out of pose, ...).
#include <XnModuleInterface.h>

#include "CallbackList.h"
#include "usertracker/Tracker.h"

namespace usertracker_module {

struct UserHandlers {
    XnModuleUserHandler newUser;
    XnModuleUserHandler lostUser;
};

struct CalibrationHandlers {
    XnModuleCalibrationStart start;
    XnModuleCalibrationEnd end;
};

struct PoseHandlers {
    XnModulePoseDetectionCallback detected;
    XnModulePoseDetectionCallback outOfPose;
};

struct NodeEvents {
    CallbackList<UserHandlers> users;
    CallbackList<XnModuleUserHandler> userExit;
    CallbackList<XnModuleUserHandler> userReEnter;

    CallbackList<CalibrationHandlers> calibration;
    CallbackList<XnModuleCalibrationStart> calibrationStart;
    CallbackList<XnModuleCalibrationInProgress> calibrationInProgress;
    CallbackList<XnModuleCalibrationComplete> calibrationComplete;

    CallbackList<PoseHandlers> pose;
    CallbackList<XnModulePoseDetectionCallback> poseDetected;
    CallbackList<XnModulePoseDetectionCallback> outOfPose;
    CallbackList<XnModulePoseDetectionInProgressCallback> poseInProgress;

    CallbackList<XnModuleStateChangedHandler> newData;
    CallbackList<XnModuleStateChangedHandler> generationRunning;
    CallbackList<XnModuleStateChangedHandler> jointConfiguration;

    // Raises the callbacks of both styles for one event of the tracker core, with
    // OpenNI's status for the core's.
    void raise(const usertracker::TrackerEvent& event);

    static void notify(CallbackList<XnModuleStateChangedHandler>& list);
};

}  // namespace usertracker_module
