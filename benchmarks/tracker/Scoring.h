#pragma once
// Compares what the tracker reported with a scene's ground truth.
#include <array>
#include <string>
#include <vector>

#include "GroundTruth.h"
#include "Playback.h"

namespace bench {

struct SceneScore {
    std::string name;
    int persons = 0;
    std::vector<double> trackedAfterS;  // per person that appears: seconds to tracked (-1: never)
    int visibleFrames = 0;              // person-frames in which a person is visible
    int trackedFrames = 0;              // ... and tracked
    std::array<std::vector<float>, kJoints> jointErrors;  // mm, joints with confidence >= 0.5
    int idSwitches = 0;
    int falseUsers = 0;
    std::vector<double> lostAfterS;     // per person that leaves: seconds to the lost event (-1: never)
    double moduleMsPerFrame = 0;        // CPU with the user node minus without
    double moduleMsP95 = 0;
    double coreMsPerFrame = 0;          // the core alone, fed the decoded frames
    int maxUsers = 0;
    double allocationsPerFrame = 0;     // after the first second, the user node's share
};

// A person is visible when their head and torso are in view and unhidden and enough
// of them shows; joint errors are measured for tracked users matched to such a person.
SceneScore score(const std::string& name, const std::vector<scenes::TruthFrame>& truth,
                 const PlaybackResult& withUsers, const PlaybackResult& depthOnly);

}  // namespace bench
