#pragma once

// Shared by the user-generator and hand-pointer tests: a sensor rig (context,
// depth and user generator, destroyed in that reverse order), OpenNI
// configurations with a user node, a recording of an empty room, and the
// generated scenes with their ground truth.

#include "DelvoContext.h"
#include "GroundTruth.h"
#include "Pixels.h"
#include "ofxDepthGenerator.h"
#include "ofxUserGenerator.h"
#include "sensor_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace usertest {

const hp::Pixel kRed = {255, 0, 0, 255};
const hp::Pixel kGreen = {0, 255, 0, 255};

// A user node with the module's properties; empty when the defaults do.
inline std::string userNode(int needPose, int poseSupported) {
    return "<Node type=\"User\"><Configuration>"
           "<Property type=\"int\" name=\"NeedPoseForCalibration\" value=\"" + std::to_string(needPose) + "\"/>"
           "<Property type=\"int\" name=\"PoseDetectionSupported\" value=\"" + std::to_string(poseSupported) + "\"/>"
           "</Configuration></Node>";
}

// A recording played as fast as it can be read, once, optionally with a user node.
inline std::string recordingConfig(const sensortest::ScratchDir& dir, const std::string& name,
                                   const std::string& oni, const std::string& extraNodes = "") {
    return dir.config(name, "<Recording file=\"" + oni + "\" playbackSpeed=\"0\" repeat=\"false\"/>" + extraNodes);
}

// Frames of a bare wall 3 m away: nobody in view. Empty on failure, with OpenNI's complaint in *error.
inline std::string emptyRoomRecording(const sensortest::ScratchDir& dir, int frames, std::string* error) {
    const std::string oni = dir.path("empty_room.oni");
    const std::vector<uint16_t> wall(sensortest::kWidth * sensortest::kHeight, 3000);
    *error = sensortest::writeRecording(oni, sensortest::depthOnly(), wall, nullptr, frames);
    return error->empty() ? oni : "";
}

struct Rig {
    DelvoContext context;
    ofxDepthGenerator depth;
    ofxUserGenerator user;

    // Context and depth generator from the file, then the user generator; its
    // console output goes to *out when given.
    bool setup(const std::string& file, std::string* out = nullptr) {
        bool ok;
        {
            sensortest::StdoutCapture quiet;
            ok = context.setupUsingXMLFile(file) && depth.setup(&context);
        }
        sensortest::StdoutCapture capture;
        ok = user.setup(&context, &depth) && ok;
        if (out) *out = capture.finish();
        return ok;
    }

    // One frame as the application runs it: wait for data, refresh the slots.
    void frame() {
        context.update();
        user.update();
    }

    XnUInt32 frameId() { return depth.getXnDepthGenerator().GetFrameID(); }
};

// Frames as the application runs them until the depth stream reaches `lastFrame`.
// A wait returns for each stream, so a depth frame can take more than one; after
// four waits a frame it gives up. Returns the depth frame reached.
inline int playUntil(DelvoContext& context, ofxDepthGenerator& depth, ofxUserGenerator& user, int lastFrame) {
    for (int wait = 0; wait < 4 * lastFrame && static_cast<int>(depth.getXnDepthGenerator().GetFrameID()) < lastFrame;
         ++wait) {
        context.update();
        user.update();
    }
    return static_cast<int>(depth.getXnDepthGenerator().GetFrameID());
}

// A scene generated at build time into HP_SCENES_DIR, e.g. scenePath("psi", ".oni").
inline std::string scenePath(const std::string& name, const std::string& extension) {
    return sensortest::env("HP_SCENES_DIR") + "/" + name + extension;
}

// The ground truth written beside a generated scene, frames in playback order.
inline ::testing::AssertionResult loadTruth(const std::string& scene, std::vector<scenes::TruthFrame>* frames) {
    std::string error;
    if (!scenes::readTruthFile(scenePath(scene, ".truth"), frames, &error))
        return ::testing::AssertionFailure() << error;
    if (frames->empty()) return ::testing::AssertionFailure() << scene << ": no frame in the ground truth";
    return ::testing::AssertionSuccess();
}

inline int lastFrameId(const std::vector<scenes::TruthFrame>& frames) {
    return frames.empty() ? 0 : frames.back().frameId;
}

// The truth of the depth frame OpenNI numbers `frameId`; null when there is none.
inline const scenes::TruthFrame* truthFrame(const std::vector<scenes::TruthFrame>& frames, int frameId) {
    const auto it = std::find_if(frames.begin(), frames.end(),
                                 [&](const scenes::TruthFrame& f) { return f.frameId == frameId; });
    return it == frames.end() ? nullptr : &*it;
}

// Person `id` (1 + index in the scene file) of a frame; null when not in it.
inline const scenes::PersonTruth* truthPerson(const scenes::TruthFrame& frame, int id) {
    const auto it = std::find_if(frame.persons.begin(), frame.persons.end(),
                                 [&](const scenes::PersonTruth& p) { return p.id == id; });
    return it == frame.persons.end() ? nullptr : &*it;
}

// The scene's joint that an OpenNI skeleton joint stands for; kJointCount for
// joints the scenes do not model.
inline scenes::Joint sceneJoint(XnSkeletonJoint joint) {
    switch (joint) {
        case XN_SKEL_HEAD: return scenes::kHead;
        case XN_SKEL_NECK: return scenes::kNeck;
        case XN_SKEL_TORSO: return scenes::kTorso;
        case XN_SKEL_LEFT_SHOULDER: return scenes::kLeftShoulder;
        case XN_SKEL_LEFT_ELBOW: return scenes::kLeftElbow;
        case XN_SKEL_LEFT_HAND: return scenes::kLeftHand;
        case XN_SKEL_RIGHT_SHOULDER: return scenes::kRightShoulder;
        case XN_SKEL_RIGHT_ELBOW: return scenes::kRightElbow;
        case XN_SKEL_RIGHT_HAND: return scenes::kRightHand;
        case XN_SKEL_LEFT_HIP: return scenes::kLeftHip;
        case XN_SKEL_LEFT_KNEE: return scenes::kLeftKnee;
        case XN_SKEL_LEFT_FOOT: return scenes::kLeftFoot;
        case XN_SKEL_RIGHT_HIP: return scenes::kRightHip;
        case XN_SKEL_RIGHT_KNEE: return scenes::kRightKnee;
        case XN_SKEL_RIGHT_FOOT: return scenes::kRightFoot;
        default: return scenes::kJointCount;
    }
}

// Distance in the image plane between a projective point and a true one.
inline float distance2d(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Every needle found in turn, each after the end of the previous one.
inline ::testing::AssertionResult inOrder(const std::string& text, std::initializer_list<std::string> needles) {
    size_t at = 0;
    for (const std::string& n : needles) {
        const size_t found = text.find(n, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing (in order) \"" << n << "\" in:\n" << text;
        at = found + n.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace usertest
