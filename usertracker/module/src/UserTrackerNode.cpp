/*
 * Drives the tracker core from a depth node and answers OpenNI's user generator calls from the
 * core's latest state. A depth notification is merely passed on; the work happens in UpdateData,
 * which checks the frame, restarts the tracker if the resolution changed, processes the frame and
 * then raises the resulting events. Frame number, timestamp and the new-frame flag are settled
 * before any event goes out, so handlers that query the node see the frame that caused the event.
 * Settings are kept in config_ as well as in the tracker, and the property getters read them from
 * there.
 */
#include "UserTrackerNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Conversions.h"

namespace usertracker_module {

namespace {

using usertracker::UserId;

// A reservation, not a limit: a longer queue still works but has to allocate while frames are
// being processed.
constexpr std::size_t kQueuedEvents = 256;  // room for a few frames of every user's events

// A null name matches nothing, which also keeps null away from strcmp.
bool named(const XnChar* name, const char* expected) {
    return name != nullptr && std::strcmp(name, expected) == 0;
}

// Accepts exactly 0 and 1. A value of 2, for instance, gives XN_STATUS_BAD_PARAM and leaves *out
// unwritten, so callers may read it only after XN_STATUS_OK.
XnStatus asSwitch(XnUInt64 value, bool* out) {
    if (value > 1) {
        return XN_STATUS_BAD_PARAM;
    }
    *out = value == 1;
    return XN_STATUS_OK;
}

}  // namespace

// The initializers depend on member order in the class: depth_ and config_ must be declared before
// tracker_, because the tracker is built from both.
UserTrackerNode::UserTrackerNode(const xn::DepthGenerator& depth)
    : depth_(depth),
      tracker_(std::make_unique<usertracker::Tracker>(cameraOf(depth_), config_)),
      skeleton_(*this),
      poseDetection_(*this) {
    queue_.reserve(kQueuedEvents);
    drained_.reserve(kQueuedEvents);
    XnMapOutputMode mode;
    // Gives GetUserPixels a frame rate to report before the first frame; UpdateData refreshes it
    // with each frame it accepts.
    if (depth_.GetMapOutputMode(mode) == XN_STATUS_OK) {
        fps_ = mode.nFPS;
    }
    // OpenNI's C entry point: the C++ wrapper would build a node wrapper (two heap
    // allocations) for every frame's notification.
    xnRegisterToNewDataAvailable(depth_.GetHandle(), onDepthNewData, this, &depthNewData_);
}

// The depth node can outlive this object and holds a raw pointer to it as cookie, so the callback
// has to go before events_ is destroyed.
UserTrackerNode::~UserTrackerNode() {
    if (depthNewData_ != nullptr) {
        xnUnregisterFromNewDataAvailable(depth_.GetHandle(), depthNewData_);
    }
}

// Builds the camera from whatever the depth node can answer. Each group of values is replaced only
// when the answer is usable; otherwise the CameraModel defaults stay, so a partly working depth
// node still yields a complete model.
usertracker::CameraModel UserTrackerNode::cameraOf(xn::DepthGenerator& depth) {
    usertracker::CameraModel camera;
    XnMapOutputMode mode;
    if (depth.GetMapOutputMode(mode) == XN_STATUS_OK && mode.nXRes > 0 && mode.nYRes > 0) {
        camera.width = static_cast<int>(mode.nXRes);
        camera.height = static_cast<int>(mode.nYRes);
    }
    XnFieldOfView fov;
    // The finite check is needed besides the comparison with zero: NaN would fail the comparison
    // anyway, but infinity would pass it.
    if (depth.GetFieldOfView(fov) == XN_STATUS_OK && std::isfinite(fov.fHFOV) && std::isfinite(fov.fVFOV) &&
        fov.fHFOV > 0 && fov.fVFOV > 0) {
        camera.fovH = fov.fHFOV;
        camera.fovV = fov.fVFOV;
    }
    const XnDepthPixel maxDepth = depth.GetDeviceMaxDepth();
    if (maxDepth > 0) {
        camera.maxDepth = maxDepth;
    }
    return camera;
}

// Signals only that data is waiting. The frame itself is not read until OpenNI calls UpdateData.
void XN_CALLBACK_TYPE UserTrackerNode::onDepthNewData(XnNodeHandle, void* cookie) {
    NodeEvents::notify(static_cast<UserTrackerNode*>(cookie)->events_.newData);
}

// This setter and the two below write twice: config_ keeps the node's own record of the setting,
// and the call passes it to the running tracker. Changing one without the other would make them
// disagree.
void UserTrackerNode::setNeedPose(bool need) {
    config_.needPoseForCalibration = need;
    tracker_->setNeedPoseForCalibration(need);
}

void UserTrackerNode::setSmoothing(float factor) {
    config_.smoothing = factor;
    tracker_->setSmoothing(factor);
}

void UserTrackerNode::setProfile(usertracker::SkeletonProfile profile) {
    config_.profile = profile;
    tracker_->setProfile(profile);
}

// A new frame size (another output mode) needs a tracker of that size; the
// users of the old one are reported lost with the first frame of the new size.
void UserTrackerNode::resizeTo(const usertracker::CameraModel& camera) {
    tracker_->restart(camera);
    // The masks hold labels of the old frame size. They are emptied here and sized again by the
    // next GetUserPixels call for a single user.
    for (std::vector<XnLabel>& mask : userMasks_) {
        mask.clear();
    }
}

XnBool UserTrackerNode::IsCapabilitySupported(const XnChar* strCapabilityName) {
    if (named(strCapabilityName, XN_CAPABILITY_SKELETON)) {
        return TRUE;
    }
    // Read from the flag at each call, so setting the property changes the answer for later
    // queries.
    if (named(strCapabilityName, XN_CAPABILITY_POSE_DETECTION)) {
        return poseDetectionSupported_ ? TRUE : FALSE;
    }
    return FALSE;
}

XnStatus UserTrackerNode::SetIntProperty(const XnChar* strName, XnUInt64 nValue) {
    bool on;
    if (named(strName, kPropNeedPose)) {
        const XnStatus status = asSwitch(nValue, &on);
        if (status == XN_STATUS_OK) {
            setNeedPose(on);
        }
        return status;
    }
    if (named(strName, kPropPoseDetection)) {
        const XnStatus status = asSwitch(nValue, &on);
        if (status == XN_STATUS_OK) {
            poseDetectionSupported_ = on;
        }
        return status;
    }
    return XN_STATUS_NO_SUCH_PROPERTY;
}

XnStatus UserTrackerNode::SetRealProperty(const XnChar* strName, XnDouble dValue) {
    if (named(strName, kPropSmoothing)) {
        // Goes through the skeleton capability, so the property and the API call share one path
        // and return the same statuses.
        return skeleton_.SetSmoothing(static_cast<XnFloat>(dValue));
    }
    return XN_STATUS_NO_SUCH_PROPERTY;
}

// The node has no string or general properties.
XnStatus UserTrackerNode::SetStringProperty(const XnChar*, const XnChar*) { return XN_STATUS_NO_SUCH_PROPERTY; }
XnStatus UserTrackerNode::SetGeneralProperty(const XnChar*, XnUInt32, const void*) { return XN_STATUS_NO_SUCH_PROPERTY; }
XnStatus UserTrackerNode::GetStringProperty(const XnChar*, XnChar*, XnUInt32) const { return XN_STATUS_NO_SUCH_PROPERTY; }
XnStatus UserTrackerNode::GetGeneralProperty(const XnChar*, XnUInt32, void*) const { return XN_STATUS_NO_SUCH_PROPERTY; }

XnStatus UserTrackerNode::GetIntProperty(const XnChar* strName, XnUInt64& nValue) const {
    if (named(strName, kPropNeedPose)) {
        nValue = config_.needPoseForCalibration ? 1 : 0;
        return XN_STATUS_OK;
    }
    if (named(strName, kPropPoseDetection)) {
        nValue = poseDetectionSupported_ ? 1 : 0;
        return XN_STATUS_OK;
    }
    return XN_STATUS_NO_SUCH_PROPERTY;
}

XnStatus UserTrackerNode::GetRealProperty(const XnChar* strName, XnDouble& dValue) const {
    if (named(strName, kPropSmoothing)) {
        dValue = config_.smoothing;
        return XN_STATUS_OK;
    }
    return XN_STATUS_NO_SUCH_PROPERTY;
}

XnStatus UserTrackerNode::StartGenerating() {
    // Notifies only on a real change, so a repeated start is silent. The flag is set first so that
    // a handler calling IsGenerating gets the new state; StopGenerating mirrors this.
    if (!generating_) {
        generating_ = true;
        NodeEvents::notify(events_.generationRunning);
    }
    return XN_STATUS_OK;
}

XnBool UserTrackerNode::IsGenerating() { return generating_ ? TRUE : FALSE; }

void UserTrackerNode::StopGenerating() {
    if (generating_) {
        generating_ = false;
        NodeEvents::notify(events_.generationRunning);
    }
}

XnStatus UserTrackerNode::RegisterToGenerationRunningChange(XnModuleStateChangedHandler handler, void* pCookie,
                                                            XnCallbackHandle& hCallback) {
    hCallback = events_.generationRunning.add(handler, pCookie);
    return XN_STATUS_OK;
}

void UserTrackerNode::UnregisterFromGenerationRunningChange(XnCallbackHandle hCallback) {
    events_.generationRunning.remove(hCallback);
}

XnStatus UserTrackerNode::RegisterToNewDataAvailable(XnModuleStateChangedHandler handler, void* pCookie,
                                                     XnCallbackHandle& hCallback) {
    hCallback = events_.newData.add(handler, pCookie);
    return XN_STATUS_OK;
}

void UserTrackerNode::UnregisterFromNewDataAvailable(XnCallbackHandle hCallback) {
    events_.newData.remove(hCallback);
}

// OpenNI asks before it has updated the depth node, and again after: a frame is
// new for us when the depth node holds one we have not processed yet, or has one
// pending that the coming update will hand over.
XnBool UserTrackerNode::IsNewDataAvailable(XnUInt64& nTimestamp) {
    if (!generating_) {
        return FALSE;
    }
    XnUInt64 pendingTimestamp = 0;
    const bool pending = depth_.IsNewDataAvailable(&pendingTimestamp) != FALSE;
    const bool unseen = depth_.GetFrameID() != lastDepthFrame_;
    // An unprocessed frame already in the depth node takes precedence over a pending one, since it
    // is the one whose time can be read now. With neither, nTimestamp is left as it came.
    if (unseen) {
        nTimestamp = depth_.GetTimestamp();
    } else if (pending) {
        nTimestamp = pendingTimestamp;
    }
    return unseen || pending ? TRUE : FALSE;
}

XnStatus UserTrackerNode::UpdateData() {
    // Cleared before any early return, so an update that processes nothing makes GetUserPixels
    // report its map as not new.
    newFrame_ = false;
    if (!generating_) {
        return XN_STATUS_OK;
    }
    // Read through the node's getters: OpenNI's meta-data classes bind misaligned
    // references into their packed structures.
    const XnUInt32 frame = depth_.GetFrameID();
    const XnDepthPixel* depth = depth_.GetDepthMap();
    XnMapOutputMode mode;
    // Several updates may find the same depth frame; processing it twice would feed the tracker
    // the same moment again. As lastDepthFrame_ starts at 0, a depth node still at frame 0 counts
    // as having nothing to process.
    if (frame == lastDepthFrame_) {
        return XN_STATUS_OK;
    }
    // Recorded before the frame is checked, so a rejected frame is not offered as new again by
    // IsNewDataAvailable.
    lastDepthFrame_ = frame;
    // The buffer must hold exactly one full frame. At 640 x 480 with 2-byte pixels that is 614400
    // bytes; a 320 x 240 crop of it holds 153600 and is skipped, leaving the previous results in
    // place.
    if (depth == nullptr || depth_.GetMapOutputMode(mode) != XN_STATUS_OK ||
        depth_.GetDataSize() != mode.nXRes * mode.nYRes * sizeof(XnDepthPixel)) {
        return XN_STATUS_OK;  // no frame, or a cropped one the tracker cannot take
    }
    fps_ = mode.nFPS;
    const usertracker::CameraModel& camera = tracker_->camera();
    if (mode.nXRes != static_cast<XnUInt32>(camera.width) || mode.nYRes != static_cast<XnUInt32>(camera.height)) {
        resizeTo(cameraOf(depth_));
    }
    timestamp_ = depth_.GetTimestamp();
    // Must come before processFrame so that the mirror state applies to this very frame.
    tracker_->setMirrored(depthMirrored());
    tracker_->processFrame(depth, timestamp_);
    // Counts the frames handed to the tracker, not the depth node's numbering: skipped depth
    // frames leave no gap here.
    ++frameId_;
    newFrame_ = true;
    // Events come last because a handler may call back into this node, even into UpdateData, and
    // must find the new frame's state complete.
    queueTrackerEvents();
    deliverQueuedEvents();
    return XN_STATUS_OK;
}

// Read every frame (two calls into the depth node): the mirror may be switched at
// any time, and not every depth node announces it.
bool UserTrackerNode::depthMirrored() const {
    const XnNodeHandle node = depth_.GetHandle();
    return xnIsCapabilitySupported(node, XN_CAPABILITY_MIRROR) && xnIsMirrored(node);
}

void UserTrackerNode::queueTrackerEvents() {
    tracker_->drainEvents(drained_);
    // Appended rather than swapped in: in a nested update the queue still holds events that the
    // outer update is raising.
    queue_.insert(queue_.end(), drained_.begin(), drained_.end());
}

// Each event is copied out before it is raised: a handler's nested update may
// grow the queue.
void UserTrackerNode::deliverQueuedEvents() {
    // A nested update stops here and leaves its events to the loop already running further up the
    // stack, which keeps them in order.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    // The size is read again on each pass. With A and B queued, if A's handler runs an update that
    // adds C, the size grows from 2 to 3 and the same loop raises A, B, C. The queue is cleared
    // only afterwards, so the index stays valid throughout.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        const usertracker::TrackerEvent event = queue_[i];
        events_.raise(event);
    }
    queue_.clear();
    delivering_ = false;
}

// The label map is not offered as the generator's own data; its size is given in the output
// metadata filled by GetUserPixels.
XnUInt32 UserTrackerNode::GetDataSize() { return 0; }
XnUInt64 UserTrackerNode::GetTimestamp() { return timestamp_; }
XnUInt32 UserTrackerNode::GetFrameID() { return frameId_; }

XnUInt16 UserTrackerNode::GetNumberOfUsers() {
    UserId users[usertracker::kMaxUsers];
    return static_cast<XnUInt16>(tracker_->users(users, usertracker::kMaxUsers));
}

XnStatus UserTrackerNode::GetUsers(XnUserID* pUsers, XnUInt16& nUsers) {
    if (pUsers == nullptr) {
        return XN_STATUS_NULL_OUTPUT_PTR;
    }
    UserId users[usertracker::kMaxUsers];
    // nUsers is the caller's array capacity on entry and the number of ids written on return. The
    // clamp to kMaxUsers keeps a larger capacity from overrunning the local array.
    const int capacity = std::min<int>(nUsers, usertracker::kMaxUsers);
    const int count = tracker_->users(users, capacity);
    for (int i = 0; i < count; ++i) {
        pUsers[i] = users[i];
    }
    nUsers = static_cast<XnUInt16>(count);
    return XN_STATUS_OK;
}

XnStatus UserTrackerNode::GetCoM(XnUserID user, XnPoint3D& com) {
    UserId id;
    // The id is converted first, and only a valid core id is looked up. On failure com is still
    // overwritten, so the caller does not keep an older position.
    if (!toCoreUser(user, &id) || !tracker_->hasUser(id)) {
        com = toXn(usertracker::Vec3{});
        return XN_STATUS_NO_SUCH_USER;
    }
    com = toXn(tracker_->centerOfMass(id));
    return XN_STATUS_OK;
}

// Always a full-frame map: user 0 asks for every user's labels, any other id for
// that user's pixels alone (all background for an id that names nobody now).
XnStatus UserTrackerNode::GetUserPixels(XnUserID user, XnSceneMetaData* pScene) {
    if (pScene == nullptr || pScene->pMap == nullptr || pScene->pMap->pOutput == nullptr) {
        return XN_STATUS_NULL_OUTPUT_PTR;
    }
    const usertracker::CameraModel& camera = tracker_->camera();
    const std::size_t pixels = static_cast<std::size_t>(camera.width) * static_cast<std::size_t>(camera.height);
    const XnLabel* labels = tracker_->labels();
    if (user != 0) {
        UserId id = 0;
        // Each core id has its own buffer, so a second request for the same user rewrites the map
        // returned by the first. Ids that cannot be converted share slot 0.
        std::vector<XnLabel>& mask = userMasks_[toCoreUser(user, &id) ? id : 0];
        mask.resize(pixels);
        XnLabel* out = mask.data();
        if (id == 0) {
            std::fill(out, out + pixels, XnLabel{0});
        } else {
            // Copies only labels equal to the id: for user 2, a row 0 1 2 2 becomes 0 0 2 2.
            for (std::size_t i = 0; i < pixels; ++i) out[i] = labels[i] == id ? id : XnLabel{0};
        }
        labels = out;
    }
    XnMapMetaData& map = *pScene->pMap;
    // Res and FullRes are equal and the offset is zero because the map is never cropped.
    map.Res.X = map.FullRes.X = static_cast<XnUInt32>(camera.width);
    map.Res.Y = map.FullRes.Y = static_cast<XnUInt32>(camera.height);
    map.Offset.X = map.Offset.Y = 0;
    map.PixelFormat = XN_PIXEL_FORMAT_GRAYSCALE_16_BIT;
    map.nFPS = fps_;
    map.pOutput->nTimestamp = timestamp_;
    map.pOutput->nFrameID = frameId_;
    map.pOutput->nDataSize = static_cast<XnUInt32>(pixels * sizeof(XnLabel));
    map.pOutput->bIsNew = newFrame_ ? TRUE : FALSE;
    // No copy is made: the pointer refers to the tracker's labels or to one of userMasks_, so the
    // node keeps ownership and the caller must not free it.
    pScene->pData = labels;
    return XN_STATUS_OK;
}

XnStatus UserTrackerNode::RegisterUserCallbacks(XnModuleUserHandler NewUserCB, XnModuleUserHandler LostUserCB,
                                                void* pCookie, XnCallbackHandle& hCallback) {
    // Both handlers form one entry under one handle, so they are also removed together.
    hCallback = events_.users.add(UserHandlers{NewUserCB, LostUserCB}, pCookie);
    return XN_STATUS_OK;
}

void UserTrackerNode::UnregisterUserCallbacks(XnCallbackHandle hCallback) { events_.users.remove(hCallback); }

// The core does not report users leaving and re-entering the view: these never fire.
XnStatus UserTrackerNode::RegisterToUserExit(XnModuleUserHandler UserExitCB, void* pCookie,
                                             XnCallbackHandle& hCallback) {
    hCallback = events_.userExit.add(UserExitCB, pCookie);
    return XN_STATUS_OK;
}

void UserTrackerNode::UnregisterFromUserExit(XnCallbackHandle hCallback) { events_.userExit.remove(hCallback); }

XnStatus UserTrackerNode::RegisterToUserReEnter(XnModuleUserHandler UserReEnterCB, void* pCookie,
                                                XnCallbackHandle& hCallback) {
    hCallback = events_.userReEnter.add(UserReEnterCB, pCookie);
    return XN_STATUS_OK;
}

void UserTrackerNode::UnregisterFromUserReEnter(XnCallbackHandle hCallback) { events_.userReEnter.remove(hCallback); }

}  // namespace usertracker_module
