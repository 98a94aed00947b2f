#pragma once
// Plays a generated recording through the program's own sensor classes (OpenNI,
// our user-tracking module) and the pointer steering, as the program does with
// --interact, and keeps every frame's decision beside the scene's ground truth.
// Shared by the interaction tests and the interaction benchmark.
#include <string>
#include <vector>

#include "BodyFrame.h"
#include "InteractionSettings.h"
#include "PointerSteering.h"
#include "ScreenRect.h"

namespace interactiontest {

struct ReplayFrame {
    int frameId = 0;
    double time = 0;
    SteeringOutput out;
    BodyFrame body;  // what the steering was given
    // The first person's true hand offsets from their shoulders, user frame.
    bool truthKnown = false;
    HandOffset trueLeft, trueRight;
    float trueArmLength = 0;  // m, the right arm
};

// The whole recording, one entry per depth frame; false with a message when the
// recording or its ground truth cannot be read.
bool replay(const std::string& oni, const std::string& truth, const InteractionSettings& settings,
            const ScreenRect& monitor, std::vector<ReplayFrame>& frames, std::string& error);

// A scene generated into HP_SCENES_DIR (environment, else the build's folder).
std::string scenePath(const std::string& name, const std::string& extension);

}  // namespace interactiontest
