#pragma once
// OpenNI's user node: finds or creates it, carries every new user through pose
// detection and calibration into skeleton tracking (printing the progress), keeps
// fifteen tracked-user slots refreshed once per frame and draws them.
#include <XnCppWrapper.h>

#include <memory>
#include <vector>

#include "ofxTrackedUser.h"

class DelvoContext;
class ofxDepthGenerator;

class ofxUserGenerator {
public:
    // Slots, and the capacity of the users query.
    static constexpr XnUInt16 kMaxNumUsers = 15;
    // Room for the calibration pose name, terminator included; longer names are cut.
    static constexpr int kCalibrationPoseSize = 20;

    ofxUserGenerator();
    ~ofxUserGenerator();
    ofxUserGenerator(const ofxUserGenerator&) = delete;
    ofxUserGenerator& operator=(const ofxUserGenerator&) = delete;

    // Once, after the context and the depth generator are set up.
    bool setup(DelvoContext* context, ofxDepthGenerator* depth);

    // Binds slot i to the i-th user the node reports when that user is tracked.
    void update();

    // The skeleton of every slot tracked now, then a status dot at (10, 10): green while someone is tracked.
    void draw();
    void drawUsers();
    void drawUser(int index);

    // The slot's record, or null outside 0 .. getNumTrackedUsers() - 1.
    ofxTrackedUser* getTrackedUser(int index);
    // Number of slots: 15 once set up, 0 before or after a failed set-up.
    int getNumTrackedUsers();

    xn::UserGenerator* getXnUserGenerator();
    bool needsPoseForCalibration();

    // Copies a pose name into a kCalibrationPoseSize buffer, cut to what fits.
    static void storeCalibrationPose(XnChar (&buffer)[kCalibrationPoseSize], const XnChar* name);

    void startPoseDetection(XnUserID id);
    void stopPoseDetection(XnUserID id);
    void requestCalibration(XnUserID id);
    void startTracking(XnUserID id);

    XnBool needsPose = FALSE;
    xn::UserGenerator xnUserGenerator;
    DelvoContext* context = nullptr;
    ofxDepthGenerator* depthGenerator = nullptr;
    XnChar calibrationPose[kCalibrationPoseSize] = {};
    std::vector<std::unique_ptr<ofxTrackedUser>> trackedUsers;
    XnUInt16 maxNumUsers = kMaxNumUsers;
    XnUInt16 numUsers = kMaxNumUsers;
    bool ready = false;
    bool foundUser = false;

private:
    void unregisterCallbacks();

    XnCallbackHandle userCallbacks = nullptr;
    XnCallbackHandle calibrationCallbacks = nullptr;
    XnCallbackHandle poseCallbacks = nullptr;
};

void XN_CALLBACK_TYPE User_NewUser(xn::UserGenerator& node, XnUserID id, void* cookie);
void XN_CALLBACK_TYPE User_LostUser(xn::UserGenerator& node, XnUserID id, void* cookie);
void XN_CALLBACK_TYPE UserCalibration_CalibrationStart(xn::SkeletonCapability& capability, XnUserID id,
                                                       void* cookie);
void XN_CALLBACK_TYPE UserCalibration_CalibrationEnd(xn::SkeletonCapability& capability, XnUserID id,
                                                     XnBool success, void* cookie);
void XN_CALLBACK_TYPE UserPose_PoseDetected(xn::PoseDetectionCapability& capability, const XnChar* pose,
                                            XnUserID id, void* cookie);
