#pragma once
// The body's scale from its outline. Going down from the top of the head, the
// outline across the body stays about a head wide down to the neck and widens
// sharply at the shoulders; the drop from the top of the head to there grows with
// the body's height, whatever shows of the rest (seated, behind a desk, the hips
// below the image).
#include "BodyGraph.h"

namespace usertracker {

struct ShoulderLine {
    bool found = false;
    float drop = 0;       // mm from the top of the head down to the shoulders' outline
    float headWidth = 0;  // mm, the head's widest outline
};

// heights: per node, mm above the floor (or any level reference). headNode: the top of the head.
ShoulderLine findShoulderLine(const BodyGraph& graph, const float* heights, int headNode);

}  // namespace usertracker
