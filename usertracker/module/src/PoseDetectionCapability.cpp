/*
 * Offers the single pose to OpenNI clients and passes their detection requests to the tracker
 * core. Start and stop calls go through one shared check before they reach the tracker, so they
 * refuse bad input with the same statuses. Registrations skip that check and only add to or remove
 * from the node's subscriber lists, which are raised when the tracker reports pose events.
 */
#include "PoseDetectionCapability.h"

#include <cstring>

#include "Conversions.h"
#include "UserTrackerNode.h"

namespace usertracker_module {

namespace {

// Shared by both listing calls. On entry nPoses is the number of name buffers the caller has, on
// success the number filled; nameLength is the size of each buffer.
XnStatus listPose(XnChar** pstrPoses, XnUInt32 nameLength, XnUInt32& nPoses) {
    if (pstrPoses == nullptr || pstrPoses[0] == nullptr) {
        return XN_STATUS_NULL_OUTPUT_PTR;
    }
    if (nPoses < 1) {
        // Tells the caller how many buffers to bring on the next attempt.
        nPoses = 1;
        return XN_STATUS_OUTPUT_BUFFER_OVERFLOW;
    }
    // Equality is refused too, because the terminator needs room: "Psi" has length 3, so 3 is too
    // short and 4 is enough.
    if (nameLength <= std::strlen(kPsiPose)) {
        return XN_STATUS_OUTPUT_BUFFER_OVERFLOW;
    }
    std::strcpy(pstrPoses[0], kPsiPose);
    nPoses = 1;
    return XN_STATUS_OK;
}

}  // namespace

XnUInt32 PoseDetectionCapability::GetNumberOfPoses() { return 1; }

XnStatus PoseDetectionCapability::GetAvailablePoses(XnChar** pstrPoses, XnUInt32& nPoses) {
    // This older call carries no buffer size, so the caller's buffer must hold XN_MAX_NAME_LENGTH
    // characters.
    return listPose(pstrPoses, XN_MAX_NAME_LENGTH, nPoses);
}

XnStatus PoseDetectionCapability::GetAllAvailablePoses(XnChar** pstrPoses, XnUInt32 nNameLength, XnUInt32& nPoses) {
    return listPose(pstrPoses, nNameLength, nPoses);
}

// Tests capability, pose name and user in that order, so the first failure decides the status. A
// null pose means any pose, which is why callers that require a name reject null themselves. The
// id may be used only when the result is XN_STATUS_OK.
XnStatus PoseDetectionCapability::checkRequest(const XnChar* strPose, XnUserID user, usertracker::UserId* id) {
    if (!node_.poseDetectionSupported()) {
        return XN_STATUS_NOT_IMPLEMENTED;
    }
    if (strPose != nullptr && std::strcmp(strPose, kPsiPose) != 0) {
        return XN_STATUS_NO_MATCH;
    }
    // The order matters: the id is written by the conversion and read by hasUser only if that
    // succeeded.
    if (!toCoreUser(user, id) || !node_.tracker().hasUser(*id)) {
        return XN_STATUS_NO_SUCH_USER;
    }
    return XN_STATUS_OK;
}

XnStatus PoseDetectionCapability::StartPoseDetection(const XnChar* strPose, XnUserID user) {
    // Must come before checkRequest, which would accept null as "any pose" and start detection.
    if (strPose == nullptr) {
        return XN_STATUS_NULL_INPUT_PTR;
    }
    usertracker::UserId id;
    const XnStatus status = checkRequest(strPose, user, &id);
    if (status == XN_STATUS_OK) {
        node_.tracker().startPoseDetection(id);
    }
    return status;
}

XnStatus PoseDetectionCapability::StopPoseDetection(XnUserID user) {
    usertracker::UserId id;
    // No pose is named, so null skips the name comparison.
    const XnStatus status = checkRequest(nullptr, user, &id);
    if (status == XN_STATUS_OK) {
        node_.tracker().stopPoseDetection(id);
    }
    return status;
}

XnStatus PoseDetectionCapability::StopSinglePoseDetection(XnUserID user, const XnChar* strPose) {
    if (strPose == nullptr) {
        return XN_STATUS_NULL_INPUT_PTR;
    }
    usertracker::UserId id;
    const XnStatus status = checkRequest(strPose, user, &id);
    if (status == XN_STATUS_OK) {
        // With one pose on offer, stopping it is the same tracker command as stopping them all;
        // the name only has to match.
        node_.tracker().stopPoseDetection(id);
    }
    return status;
}

XnStatus PoseDetectionCapability::RegisterToPoseDetectionCallbacks(XnModulePoseDetectionCallback StartPoseCB,
                                                                   XnModulePoseDetectionCallback EndPoseCB,
                                                                   void* pCookie, XnCallbackHandle& hCallback) {
    // One handle covers both callbacks, so they are also removed together.
    hCallback = node_.events().pose.add(PoseHandlers{StartPoseCB, EndPoseCB}, pCookie);
    return XN_STATUS_OK;
}

void PoseDetectionCapability::UnregisterFromPoseDetectionCallbacks(XnCallbackHandle hCallback) {
    // Each list numbers its handles from 1 on its own, so a handle must go back to the list that
    // issued it; in another list the same value may name a different subscriber.
    node_.events().pose.remove(hCallback);
}

XnStatus PoseDetectionCapability::RegisterToPoseDetectionInProgress(XnModulePoseDetectionInProgressCallback InProgressCB,
                                                                    void* pCookie, XnCallbackHandle& hCallback) {
    hCallback = node_.events().poseInProgress.add(InProgressCB, pCookie);
    return XN_STATUS_OK;
}

void PoseDetectionCapability::UnregisterFromPoseDetectionInProgress(XnCallbackHandle hCallback) {
    node_.events().poseInProgress.remove(hCallback);
}

XnStatus PoseDetectionCapability::RegisterToPoseDetected(XnModulePoseDetectionCallback handler, void* pCookie,
                                                         XnCallbackHandle& hCallback) {
    hCallback = node_.events().poseDetected.add(handler, pCookie);
    return XN_STATUS_OK;
}

XnStatus PoseDetectionCapability::RegisterToOutOfPose(XnModulePoseDetectionCallback handler, void* pCookie,
                                                      XnCallbackHandle& hCallback) {
    hCallback = node_.events().outOfPose.add(handler, pCookie);
    return XN_STATUS_OK;
}

void PoseDetectionCapability::UnregisterFromPoseDetected(XnCallbackHandle hCallback) {
    node_.events().poseDetected.remove(hCallback);
}

void PoseDetectionCapability::UnregisterFromOutOfPose(XnCallbackHandle hCallback) {
    node_.events().outOfPose.remove(hCallback);
}

}  // namespace usertracker_module
