#pragma once
// What the interaction scenes script, in seconds of the recording: the pushes, the
// times the steering hand rests, the fast sweep and the corners. The benchmark
// scores the replay against these. TUNING scenes are the tests' own
// (src/interaction/tests/scenes): settings may be looked at and tuned on them.
// VALIDATION scenes (scenes/ beside the benchmark: other bodies, heights,
// distances, seated, the left hand) are only measured, never traced or tuned on.
#include <vector>

#include "InteractionZone.h"

namespace interactionbench {

enum class SceneSet { Tuning, Validation };

struct Interval {
    double from, to;
};

struct ScriptedPress {
    double start;    // the push begins; the hand rested before it
    double dragEnd;  // a drag's pushed hand arrives (0: a click)
};

struct SceneScript {
    const char* name;
    SceneSet set;
    Hand hand;                    // the hand that steers
    std::vector<ScriptedPress> presses;
    std::vector<Interval> rests;  // the steering hand still
    Interval sweep;               // a fast move within the zone ({0, 0}: none)
    bool corners;                 // the first four rests are at the corners, TL TR BR BL
};

const std::vector<SceneScript>& sceneScripts();

}  // namespace interactionbench
