// The calibration and pose callbacks are registered through OpenNI's original
// bundle calls, which its 1.5 headers mark deprecated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wattribute-warning"

#include "ofxUserGenerator.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "DelvoContext.h"
#include "ofxDepthGenerator.h"
#include "ofGraphics.h"

namespace {

// The cookie is the this pointer that setup() handed over at registration, so the cast must name
// exactly that type.
ofxUserGenerator& generatorOf(void* cookie) { return *static_cast<ofxUserGenerator*>(cookie); }

// The format must take exactly one int. The flush makes progress appear at once even when output
// goes to a pipe or file.
void printLine(const char* format, XnUserID id) {
    std::printf(format, static_cast<int>(id));
    std::fflush(stdout);
}

}  // namespace

ofxUserGenerator::ofxUserGenerator() = default;

// Runs while the node member still exists, since members are destroyed only after the destructor
// body.
ofxUserGenerator::~ofxUserGenerator() { unregisterCallbacks(); }

// The node may outlive this generator (a node the configuration declared stays in
// the context), so its callbacks must not keep pointing here.
void ofxUserGenerator::unregisterCallbacks() {
    if (!xnUserGenerator.IsValid()) return;
    if (poseCallbacks) xnUserGenerator.GetPoseDetectionCap().UnregisterFromPoseCallbacks(poseCallbacks);
    if (calibrationCallbacks) xnUserGenerator.GetSkeletonCap().UnregisterCalibrationCallbacks(calibrationCallbacks);
    if (userCallbacks) xnUserGenerator.UnregisterUserCallbacks(userCallbacks);
    // Cleared handles make a further call skip them, as when setup() has released them and the
    // destructor comes later.
    poseCallbacks = calibrationCallbacks = userCallbacks = nullptr;
}

// Finds or creates the node, registers the callbacks, picks the profile and builds the slots.
// ready is set only at the very end, so after a first attempt that fails, update() and draw() do
// nothing.
bool ofxUserGenerator::setup(DelvoContext* ctx, ofxDepthGenerator* depth) {
    if (!ctx || !ctx->isInitialized()) return false;
    if (depth && depth->refusedStreamMode) return false;  // said by the depth generator
    depthGenerator = depth;
    context = ctx;

    XnStatus status = ctx->getXnContext().FindExistingNode(XN_NODE_TYPE_USER, xnUserGenerator);
    std::printf("%s status: %s\n", "Find user generator", xnGetStatusString(status));
    if (status == XN_STATUS_NO_MATCH) std::printf("The configuration declares no user node: one is created\n");
    // Any status but OK leads to creation, not just the missing match reported above.
    if (status != XN_STATUS_OK) {
        status = xnUserGenerator.Create(ctx->getXnContext());
        std::printf("%s status: %s\n", "Create user generator", xnGetStatusString(status));
        // With a depth node to build on, what is missing is the module that makes user nodes.
        if (status != XN_STATUS_OK && depth && depth->getXnDepthGenerator().IsValid())
            std::printf("No user-tracking module is registered with OpenNI: see \"Using a depth sensor\" in "
                        "README.md\n");
        if (status != XN_STATUS_OK) return false;
    }

    // Handles left from an earlier call are released before the registrations below overwrite
    // them.
    unregisterCallbacks();
    // The callbacks get this as their cookie, so the object must stay at its address while they
    // are registered.
    xnUserGenerator.RegisterUserCallbacks(User_NewUser, User_LostUser, this, userCallbacks);
    xn::SkeletonCapability skeleton = xnUserGenerator.GetSkeletonCap();
    skeleton.RegisterCalibrationCallbacks(UserCalibration_CalibrationStart, UserCalibration_CalibrationEnd, this,
                                          calibrationCallbacks);

    if (skeleton.NeedPoseForCalibration()) {
        needsPose = TRUE;
        // Without pose detection a new user could never reach calibration on this route, so set-up
        // fails.
        if (!xnUserGenerator.IsCapabilitySupported(XN_CAPABILITY_POSE_DETECTION)) {
            std::printf("Pose required, but not supported!\n");
            return false;
        }
        xnUserGenerator.GetPoseDetectionCap().RegisterToPoseCallbacks(UserPose_PoseDetected, nullptr, this,
                                                                       poseCallbacks);
        // OpenNI hands no buffer size to the module; give it OpenNI's name limit
        // and keep what fits here.
        XnChar pose[XN_MAX_NAME_LENGTH + 1] = {};
        skeleton.GetCalibrationPose(pose);
        pose[XN_MAX_NAME_LENGTH] = '\0';
        storeCalibrationPose(calibrationPose, pose);
    }

    // The limbs and hands together span head to feet, so the profile has to cover all joints.
    skeleton.SetSkeletonProfile(XN_SKEL_PROFILE_ALL);

    trackedUsers.clear();
    trackedUsers.reserve(maxNumUsers);
    // Each record is a separate heap object, so a pointer from getTrackedUser() holds until
    // setup() rebuilds the slots or the generator is destroyed.
    for (int i = 0; i < maxNumUsers; ++i)
        trackedUsers.push_back(std::make_unique<ofxTrackedUser>(this, depthGenerator));

    ready = true;
    return true;
}

void ofxUserGenerator::update() {
    if (!ready) return;
    // Cleared first, so a slot that gets no tracked user this time is not drawn; its id and last
    // skeleton stay in place.
    for (auto& user : trackedUsers) user->isTracked = false;
    foundUser = false;

    std::array<XnUserID, kMaxNumUsers> ids{};
    // GetUsers takes this as the capacity of ids and overwrites it with the number of users it
    // returned.
    numUsers = std::min<XnUInt16>(maxNumUsers, kMaxNumUsers);
    xnUserGenerator.GetUsers(ids.data(), numUsers);
    // Bounds the index for both the ids array and the slots, whatever count came back.
    const size_t count = std::min<size_t>({numUsers, ids.size(), trackedUsers.size()});

    // The tracking query through the capability's C call, allocation-free (see ofxTrackedUser::updateLimb).
    const XnNodeHandle skeleton = xnUserGenerator.GetHandle();
    // Slots follow the position in the reported list, not the user id. With ids 4 and 7 and only 7
    // tracked, slot 0 stays unbound and slot 1 takes user 7; if the list later becomes just 7,
    // that user moves to slot 0.
    for (size_t i = 0; i < count; ++i) {
        if (!xnIsSkeletonTracking(skeleton, ids[i])) continue;
        foundUser = true;
        ofxTrackedUser& user = *trackedUsers[i];
        user.isTracked = true;
        // The id has to be set before the refresh, which queries the skeleton by it.
        user.id = ids[i];
        user.updateBonePositions();
    }
    // Back to the full slot count, because drawUsers() loops up to numUsers and a tracked user may
    // sit in any slot; isTracked filters out the rest.
    numUsers = maxNumUsers;
}

void ofxUserGenerator::draw() {
    if (!ready) return;
    drawUsers();
    if (foundUser)
        glColor3f(0, 1, 0);
    else
        glColor3f(1, 0, 0);
    ofCircle(10, 10, 10);
}

// The slots tracked now, as update() refreshed them: a refresh here would ask
// the skeleton the same questions about the same frame.
void ofxUserGenerator::drawUsers() {
    for (int i = 0; i < numUsers; ++i) {
        ofxTrackedUser* user = getTrackedUser(i);
        if (user && user->isTracked) user->debugDraw();
    }
}

void ofxUserGenerator::drawUser(int index) {
    ofxTrackedUser* user = getTrackedUser(index);
    // A slot whose user is not tracked now keeps its last skeleton, but does not show it.
    if (!user || !user->isTracked) return;
    // Unlike drawUsers(), this asks the skeleton again before drawing, so it costs a second round
    // of joint queries after update().
    user->updateBonePositions();
    user->debugDraw();
}

ofxTrackedUser* ofxUserGenerator::getTrackedUser(int index) {
    // Before set-up there are no slots, so every index gives null.
    if (index < 0 || index >= getNumTrackedUsers()) return nullptr;
    return trackedUsers[index].get();
}

int ofxUserGenerator::getNumTrackedUsers() { return static_cast<int>(trackedUsers.size()); }

// Taking the array by reference makes the compiler check its size. At most 19 characters are kept:
// a name of 25 is cut to 19 with the terminator at index 19, and a null name gives an empty
// string.
void ofxUserGenerator::storeCalibrationPose(XnChar (&buffer)[kCalibrationPoseSize], const XnChar* name) {
    const size_t kept = name ? strnlen(name, kCalibrationPoseSize - 1) : 0;
    if (kept > 0) std::memcpy(buffer, name, kept);
    buffer[kept] = '\0';
}

// Never null, even before a node exists, so callers must test IsValid() on the result, as
// ofxTrackedUser does.
xn::UserGenerator* ofxUserGenerator::getXnUserGenerator() { return &xnUserGenerator; }

bool ofxUserGenerator::needsPoseForCalibration() { return needsPose != FALSE; }

// Uses the name setup() stored, which is filled only when the skeleton needs a pose.
void ofxUserGenerator::startPoseDetection(XnUserID id) {
    printLine("Start pose detection: %d +++++++++++++++++++++++++++++\n", id);
    xnUserGenerator.GetPoseDetectionCap().StartPoseDetection(calibrationPose, id);
}

void ofxUserGenerator::stopPoseDetection(XnUserID id) { xnUserGenerator.GetPoseDetectionCap().StopPoseDetection(id); }

void ofxUserGenerator::requestCalibration(XnUserID id) {
    // TRUE is the force argument: calibration is requested even for a user who already has one.
    xnUserGenerator.GetSkeletonCap().RequestCalibration(id, TRUE);
}

void ofxUserGenerator::startTracking(XnUserID id) { xnUserGenerator.GetSkeletonCap().StartTracking(id); }

// Start of the chain for each user: pose detection if needed, then calibration, then tracking once
// calibration succeeds. Each step is started from the callback that ends the one before.
void XN_CALLBACK_TYPE User_NewUser(xn::UserGenerator&, XnUserID id, void* cookie) {
    ofxUserGenerator& generator = generatorOf(cookie);
    printLine("New User %d\n", id);
    if (generator.needsPoseForCalibration())
        generator.startPoseDetection(id);
    else
        generator.requestCalibration(id);
}

// Nothing to release here: update() clears every slot's isTracked and binds only users still being
// tracked.
void XN_CALLBACK_TYPE User_LostUser(xn::UserGenerator&, XnUserID id, void*) { printLine("Lost user %d\n", id); }

void XN_CALLBACK_TYPE UserCalibration_CalibrationStart(xn::SkeletonCapability&, XnUserID id, void*) {
    printLine("Calibration started for user %d\n", id);
}

// A failed calibration goes back to the step a new user starts with, pose or direct request, and
// this repeats without a limit until one succeeds.
void XN_CALLBACK_TYPE UserCalibration_CalibrationEnd(xn::SkeletonCapability&, XnUserID id, XnBool success,
                                                     void* cookie) {
    ofxUserGenerator& generator = generatorOf(cookie);
    if (success) {
        printLine("+++++++++++++++++++++++ Succesfully tracked user: %d\n", id);
        generator.startTracking(id);
    } else if (generator.needsPoseForCalibration()) {
        generator.startPoseDetection(id);
    } else {
        generator.requestCalibration(id);
    }
}

void XN_CALLBACK_TYPE UserPose_PoseDetected(xn::PoseDetectionCapability&, const XnChar* pose, XnUserID id,
                                            void* cookie) {
    ofxUserGenerator& generator = generatorOf(cookie);
    // A null pose is replaced because printf must not get a null pointer for %s.
    std::printf("Pose %s detected for user %d\n", pose ? pose : "", static_cast<int>(id));
    std::fflush(stdout);
    // Detection stops before calibration is requested, so a pose still being held does not trigger
    // further requests. If calibration fails, UserCalibration_CalibrationEnd starts detection
    // again.
    generator.stopPoseDetection(id);
    generator.requestCalibration(id);
}
