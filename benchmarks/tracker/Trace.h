#pragma once
// --trace: every frame's persons (pixels, torso, hands, the user owning them) and
// users (id, tracking, torso or centre of mass, hands with their confidence).
#include <vector>

#include "GroundTruth.h"
#include "Matching.h"
#include "Playback.h"

namespace bench {

void traceFrames(const std::vector<scenes::TruthFrame>& truth, const PlaybackResult& run,
                 const std::vector<Ownership>& ownership);

}  // namespace bench
