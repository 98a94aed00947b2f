#include "ShoulderLine.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr float kHeadRowsMm = 120.0f;      // the head's widest outline lies within this of its top
constexpr float kMaxDropMm = 600.0f;       // no shoulders this far below the top: not a frontal body
constexpr float kShoulderOverHead = 2.0f;  // the outline this many heads wide: the shoulders
constexpr float kSameSurfaceMm = 80.0f;    // a larger depth step ends the outline (a hand in front)
constexpr int kMaxGap = 1;                 // grid columns without the body the outline may bridge
constexpr int kSearchColumns = 4;          // for the outline's start around last row's middle
// The outline at the image's top at most this share of the head's width: the crown
// grazes the edge (at most about 0.3 of the head's half width lies above the image).
constexpr float kGrazingChordShare = 0.7f;

// Walks from `node` along its grid row while the surface goes on; returns the last node reached.
int runEnd(const BodyGraph& g, int node, int direction) {
    int gap = 0;
    for (int gx = g.gridX(node) + direction, gy = g.gridY(node); gap <= kMaxGap; gx += direction) {
        const int next = g.nodeAt(gx, gy);
        if (next < 0) {
            if (gx < 0 || gx >= g.gridWidth()) break;
            ++gap;
            continue;
        }
        if (std::fabs(g.point(next).z - g.point(node).z) > kSameSurfaceMm) break;
        node = next;
        gap = 0;
    }
    return node;
}

// The body's node in row gy nearest to column gx, -1 if none near.
int startIn(const BodyGraph& g, int gx, int gy) {
    for (int d = 0; d <= kSearchColumns; ++d)
        for (int x : {gx - d, gx + d})
            if (g.nodeAt(x, gy) >= 0) return g.nodeAt(x, gy);
    return -1;
}

// Width of the body's outline through `node`'s grid row.
float rowWidth(const BodyGraph& g, int node, int* middleColumn) {
    const int left = runEnd(g, node, -1), right = runEnd(g, node, 1);
    *middleColumn = (g.gridX(left) + g.gridX(right)) / 2;
    return std::fabs(g.point(right).x - g.point(left).x);
}

}  // namespace

ShoulderLine findShoulderLine(const BodyGraph& graph, const float* heights, int headNode) {
    ShoulderLine line;
    const float top = heights[headNode];
    int column = graph.gridX(headNode);
    for (int gy = graph.gridY(headNode); gy < graph.gridHeight(); ++gy) {
        const int start = startIn(graph, column, gy);
        if (start < 0) break;  // the outline ends: no body below the head in view
        const float width = rowWidth(graph, start, &column);
        const float drop = top - heights[start];
        if (drop > kMaxDropMm) break;
        if (drop < kHeadRowsMm) {
            line.headWidth = std::max(line.headWidth, width);
        } else if (width > kShoulderOverHead * line.headWidth) {
            line.found = true;
            line.drop = drop;
            break;
        }
    }
    return line;
}

float crownAboveImage(const BodyGraph& graph, const float* heights, int topNode) {
    const float top = heights[topNode];
    int column = graph.gridX(topNode);
    const float chord = rowWidth(graph, topNode, &column);
    float headWidth = 0;
    for (int gy = graph.gridY(topNode) + 1; gy < graph.gridHeight(); ++gy) {
        const int start = startIn(graph, column, gy);
        if (start < 0 || top - heights[start] > kHeadRowsMm) break;
        const float width = rowWidth(graph, start, &column);
        if (headWidth > 0 && width > kShoulderOverHead * headWidth) break;  // the shoulders
        headWidth = std::max(headWidth, width);
    }
    if (headWidth <= 0 || chord > kGrazingChordShare * headWidth) return -1;
    // A round crown of the head's half width: the chord lies this far below its top.
    const float halfWidth = 0.5f * headWidth, halfChord = 0.5f * chord;
    return halfWidth - std::sqrt(halfWidth * halfWidth - halfChord * halfChord);
}

}  // namespace usertracker
