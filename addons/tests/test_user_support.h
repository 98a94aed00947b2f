#pragma once

// Shared by the user-generator tests: a sensor rig (context, depth and user
// generator, destroyed in that reverse order), OpenNI configurations with a
// user node, and a recording of an empty room.

#include "DelvoContext.h"
#include "OniRecorder.h"
#include "ofxDepthGenerator.h"
#include "ofxUserGenerator.h"
#include "scene_truth.h"
#include "sensor_fixtures.h"

#include <string>
#include <vector>

namespace usertest {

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

// Frames of a bare wall 3 m away: nobody in view.
inline std::string emptyRoomRecording(const sensortest::ScratchDir& dir, int frames, std::string* error) {
    const std::string oni = dir.path("empty_room.oni");
    scenes::OniRecorder::Options options;
    options.withImage = false;
    auto recorder = scenes::OniRecorder::open(oni, options, error);
    if (!recorder) return "";
    std::vector<uint16_t> depth(sensortest::kWidth * sensortest::kHeight, 3000);
    for (int i = 0; i < frames; ++i) {
        if (!recorder->writeFrame(depth.data(), nullptr, error)) return "";
    }
    return recorder->close(error) ? oni : "";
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


}  // namespace usertest
