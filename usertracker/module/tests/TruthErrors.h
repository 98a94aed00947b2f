#pragma once
// How far what the node reports lies from a scene's ground truth.
#include <XnTypes.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GroundTruth.h"

namespace usertracker_module_test {

inline float distance(const XnVector3D& a, const scenes::Vec3& b) {
    return std::sqrt((a.X - b.x) * (a.X - b.x) + (a.Y - b.y) * (a.Y - b.y) + (a.Z - b.z) * (a.Z - b.z));
}

// Of no values: larger than any error, so that a check on it fails.
inline float median(std::vector<float> v) {
    if (v.empty()) return 1e9f;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace usertracker_module_test
