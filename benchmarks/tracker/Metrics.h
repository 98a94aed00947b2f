#pragma once
// What the tracker did on one scene against its ground truth, in figures that add
// up over scenes, families and sets.
#include <array>
#include <string>
#include <vector>

#include "GroundTruth.h"
#include "Matching.h"
#include "Playback.h"

namespace bench {

struct SceneScore {
    int scenes = 0;
    int persons = 0;
    int visibleFrames = 0;  // person-frames in which a person is visible
    int trackedFrames = 0;  // ... and owned by a tracked user
    std::vector<double> trackedAfterS;    // per person that appears: seconds to tracked (-1: never)
    std::vector<double> stillFoundAfterS;  // per person standing still from the start: seconds to a user (-1: never)
    int falseUsers = 0;     // users that matched no person for a while (furniture, split-off pieces)
    int mergedPersons = 0;  // persons that shared one user with another person for a while
    int idSwitches = 0;     // a person's user changing to another id
    int idsReused = 0;      // ids handed out again within 1 s of their loss
    std::vector<double> lostAfterS;  // per person that leaves: seconds to the lost event (-1: never)
    std::array<std::vector<float>, kJoints> jointErrors;  // mm, visible joints with confidence >= 0.5
    int visibleJoints = 0, reportedJoints = 0;  // in tracked frames: joints in view, and of them reported
    int hiddenJoints = 0, hiddenAtFull = 0;     // in tracked frames: joints out of view, and of them at confidence 1
    int swapCheckedFrames = 0, swapFrames = 0;  // tracked frames with both sides in view; left and right swapped
    int maxUsers = 0;
    // Cost, after the first second: per scene; summed, the worst scene's (the mean in meanModuleMs).
    double moduleMsPerFrame = 0;  // CPU with the user node minus without
    double moduleMsP95 = 0;
    double moduleMsUpToTwo = 0;   // the same, on scenes of at most two people
    double allocationsPerFrame = 0;
    double sumModuleMs = 0;
    int costScenes = 0;  // scenes whose cost was measured

    void add(const SceneScore& other);
};

// ownership: per played frame of withUsers. depthOnly may be empty (no cost figures).
SceneScore score(const std::vector<scenes::TruthFrame>& truth, const PlaybackResult& withUsers,
                 const std::vector<Ownership>& ownership, const PlaybackResult& depthOnly);

}  // namespace bench
