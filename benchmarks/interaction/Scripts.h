#pragma once
// What the interaction scenes (src/interaction/tests/scenes) script, in seconds of
// the recording: the pushes, the times the steering hand rests, the fast sweep and
// the corners. The benchmark scores the replay against these.
#include <vector>

namespace interactionbench {

struct Interval {
    double from, to;
};

struct ScriptedPress {
    double start;    // the push begins; the hand rested before it
    double dragEnd;  // a drag's pushed hand arrives (0: a click)
};

struct SceneScript {
    const char* name;
    std::vector<ScriptedPress> presses;
    std::vector<Interval> rests;  // the steering hand still
    Interval sweep;               // a fast move across the zone ({0, 0}: none)
    bool corners;                 // the rests are at the four corners, TL TR BR BL
};

const std::vector<SceneScript>& sceneScripts();

}  // namespace interactionbench
