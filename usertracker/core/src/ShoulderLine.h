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

// A head whose top lies on the image's top rows: its crown is round, so a narrow
// outline there (against the head's width below) is the crown grazing the edge, and
// the part above the image follows from the chord's width. Returns the mm of head
// above the highest node seen, or -1 when the outline there is too wide (the head is
// cut, its top unknown). topNode: the head's highest node.
float crownAboveImage(const BodyGraph& graph, const float* heights, int topNode);

}  // namespace usertracker
