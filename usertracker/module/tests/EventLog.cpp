// The paired registrations are deprecated in OpenNI's 1.5 headers; testing them is the point.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wattribute-warning"

#include "EventLog.h"

namespace usertracker_module_test {

namespace {

// The cookie is the `this` pointer handed over at registration, so it must still point to a live
// log whenever a callback fires.
EventLog& logOf(void* cookie) { return *static_cast<EventLog*>(cookie); }

}  // namespace

// Registers both styles on the same node, so one occurrence can be written to both lists. The node
// is kept by reference and must outlive the log, since unregistering goes through it again.
EventLog::EventLog(xn::UserGenerator& user) : user_(user) {
    user_.RegisterUserCallbacks(onNewUser, onLostUser, this, users_);
    user_.RegisterToUserExit(onExit, this, exit_);
    user_.RegisterToUserReEnter(onReEnter, this, reEnter_);
    // The capability is only a local wrapper; what has to survive is the callback handles in the
    // members, and unregisterAll() fetches the capability anew to give them back.
    xn::SkeletonCapability skeleton = user_.GetSkeletonCap();
    skeleton.RegisterCalibrationCallbacks(onOldStart, onOldEnd, this, oldCalibration_);
    skeleton.RegisterToCalibrationStart(onStart, this, start_);
    skeleton.RegisterToCalibrationInProgress(onProgress, this, progress_);
    skeleton.RegisterToCalibrationComplete(onComplete, this, complete_);
    xn::PoseDetectionCapability pose = user_.GetPoseDetectionCap();
    pose.RegisterToPoseCallbacks(onOldPose, onOldOutOfPose, this, oldPose_);
    pose.RegisterToPoseDetected(onPose, this, pose_);
    pose.RegisterToOutOfPose(onOutOfPose, this, outOfPose_);
    pose.RegisterToPoseInProgress(onPoseProgress, this, poseProgress_);
    registered_ = true;
}

void EventLog::unregisterAll() {
    // A test may unregister early; the destructor's later call then stops here instead of handing
    // back the same handles twice.
    if (!registered_) return;
    registered_ = false;
    user_.UnregisterUserCallbacks(users_);
    user_.UnregisterFromUserExit(exit_);
    user_.UnregisterFromUserReEnter(reEnter_);
    xn::SkeletonCapability skeleton = user_.GetSkeletonCap();
    skeleton.UnregisterCalibrationCallbacks(oldCalibration_);
    skeleton.UnregisterFromCalibrationStart(start_);
    skeleton.UnregisterFromCalibrationInProgress(progress_);
    skeleton.UnregisterFromCalibrationComplete(complete_);
    xn::PoseDetectionCapability pose = user_.GetPoseDetectionCap();
    pose.UnregisterFromPoseCallbacks(oldPose_);
    pose.UnregisterFromPoseDetected(pose_);
    pose.UnregisterFromOutOfPose(outOfPose_);
    pose.UnregisterFromPoseInProgress(poseProgress_);
}

// Without this the node would go on calling with a cookie that points to a destroyed log.
EventLog::~EventLog() { unregisterAll(); }

// Stores the event before calling the handler, so events that arrive while the handler updates the
// context land behind it. The handler gets a reference into the vector, good only until the next
// event is added to that list.
void EventLog::add(std::vector<Event>& log, std::string what, XnUserID user) {
    log.push_back(Event{std::move(what), user, user_.GetFrameID()});
    // Calling an empty std::function throws, so a log without a handler just records.
    if (onEvent) onEvent(log.back());
}

std::vector<std::string> EventLog::about(const std::vector<Event>& log, XnUserID user) {
    std::vector<std::string> out;
    for (const Event& e : log) {
        // The substring test drops both "calibration progress" and "pose progress Psi". From new
        // 1, new 2, calibration progress 1, lost 1, user 1 gets {"new", "lost"}.
        if (e.user == user && e.what.find("progress") == std::string::npos) out.push_back(e.what);
    }
    return out;
}

XnUInt32 EventLog::frameOf(const std::vector<Event>& log, const std::string& what, XnUserID user) {
    for (const Event& e : log) {
        // The whole text must match, so "pose" does not find "pose Psi"; a repeated event yields
        // its earliest frame.
        if (e.user == user && e.what == what) return e.frame;
    }
    return 0;
}

std::string EventLog::describe(const std::vector<Event>& log) {
    std::string out;
    // One line per event, such as "12: new 1" for user 1 in frame 12; an empty log gives an empty
    // string.
    for (const Event& e : log) out += std::to_string(e.frame) + ": " + e.what + " " + std::to_string(e.user) + "\n";
    return out;
}

// Paired registrations write to `older`, single ones to `newer`. Both use the same text for a
// calibration start, so a shared list would count each start twice.
void EventLog::onNewUser(xn::UserGenerator&, XnUserID user, void* c) { logOf(c).add(logOf(c).older, "new", user); }
void EventLog::onLostUser(xn::UserGenerator&, XnUserID user, void* c) { logOf(c).add(logOf(c).older, "lost", user); }
void EventLog::onExit(xn::UserGenerator&, XnUserID user, void* c) { logOf(c).add(logOf(c).newer, "exit", user); }
void EventLog::onReEnter(xn::UserGenerator&, XnUserID user, void* c) { logOf(c).add(logOf(c).newer, "reenter", user); }

void EventLog::onOldStart(xn::SkeletonCapability&, XnUserID user, void* c) {
    logOf(c).add(logOf(c).older, "calibration start", user);
}
void EventLog::onOldEnd(xn::SkeletonCapability&, XnUserID user, XnBool ok, void* c) {
    // This style reports only success or failure; the cause appears only in the newer list's
    // status number.
    logOf(c).add(logOf(c).older, ok ? "calibration end ok" : "calibration end failed", user);
}
void EventLog::onStart(xn::SkeletonCapability&, XnUserID user, void* c) {
    logOf(c).add(logOf(c).newer, "calibration start", user);
}
void EventLog::onProgress(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus, void* c) {
    // The status is left out, which keeps the text the same for every progress event.
    logOf(c).add(logOf(c).newer, "calibration progress", user);
}
void EventLog::onComplete(xn::SkeletonCapability&, XnUserID user, XnCalibrationStatus s, void* c) {
    // The status is written as its number, so a test compares with text like "calibration complete
    // 9".
    logOf(c).add(logOf(c).newer, "calibration complete " + std::to_string(s), user);
}
void EventLog::onOldPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* c) {
    logOf(c).add(logOf(c).older, std::string("pose ") + pose, user);
}
void EventLog::onOldOutOfPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* c) {
    logOf(c).add(logOf(c).older, std::string("out of pose ") + pose, user);
}
void EventLog::onPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* c) {
    logOf(c).add(logOf(c).newer, std::string("pose ") + pose, user);
}
void EventLog::onOutOfPose(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, void* c) {
    logOf(c).add(logOf(c).newer, std::string("out of pose ") + pose, user);
}
void EventLog::onPoseProgress(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID user, XnPoseDetectionStatus,
                              void* c) {
    // The word "progress" keeps this apart from a detection when frameOf() looks for "pose Psi",
    // and lets about() filter it out.
    logOf(c).add(logOf(c).newer, std::string("pose progress ") + pose, user);
}

}  // namespace usertracker_module_test
