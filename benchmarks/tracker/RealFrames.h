#pragma once
// Real Kinect depth frames with hand-made labels (head, two unordered hands, pixels).
// Each still frame becomes a short recording (blank frames, as a sensor starts, then
// the frame held still) played through our module with the program's calibration flow.
#include <string>
#include <vector>

namespace bench {

struct RealFrameScore {
    std::string name;
    std::string error;            // empty when measured
    double skeletonAfterS = -1;   // first depth to a skeleton on the labelled person (-1: never)
    bool everyFrameAfter1s = false;  // a skeleton on the person in every frame from 1 s on
    float headPx = -1, handsPx = -1;  // median pixel errors from 1 s on (-1: none measured)
    int handsUnreported = 0;      // labelled hands whose joint had confidence below 0.5 (frames from 1 s)
    int otherUsers = 0;           // most users at once, from 1 s on, on none of the labelled people
};

struct RealFramesResult {
    std::string message;  // why nothing was measured, or empty
    std::vector<RealFrameScore> frames;
};

// dataDir holds the frames and labels.csv; nothing is written beside them or kept.
RealFramesResult measureRealFrames(const std::string& dataDir);

}  // namespace bench
