#pragma once
// Estimates the fifteen joints of one body from its cells.
#include <cstdint>
#include <vector>

#include "BodyMeasures.h"
#include "DepthCells.h"
#include "FloorPlane.h"

namespace usertracker {

struct BodyView {
    float top = 0;            // highest point above the floor (mm)
    float bottom = 0;         // lowest visible point above the floor
    bool cutAtTop = false;    // the head leaves the image
    bool cutAtSide = false;   // a noticeable part of the body is at the left or right edge
};

struct BodyFit {
    Skeleton skeleton;
    BodyView view;
};

class SkeletonFitter {
public:
    explicit SkeletonFitter(const DepthCells& cells);

    void fit(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
             const BodyMeasures& body, BodyFit& out);

private:
    std::vector<float> heights_;  // per member: height above the floor
};

}  // namespace usertracker
