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

}  // namespace

ShoulderLine findShoulderLine(const BodyGraph& graph, const float* heights, int headNode) {
    ShoulderLine line;
    const float top = heights[headNode];
    int column = graph.gridX(headNode);
    for (int gy = graph.gridY(headNode); gy < graph.gridHeight(); ++gy) {
        const int start = startIn(graph, column, gy);
        if (start < 0) break;  // the outline ends: no body below the head in view
        const int left = runEnd(graph, start, -1), right = runEnd(graph, start, 1);
        const float width = std::fabs(graph.point(right).x - graph.point(left).x);
        const float drop = top - heights[start];
        column = (graph.gridX(left) + graph.gridX(right)) / 2;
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

}  // namespace usertracker
