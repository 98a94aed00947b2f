#pragma once
// The floor as a plane found by RANSAC among the lower cells of the image.
// Heights are signed distances above it, in mm.
#include <cstdint>
#include <vector>

#include "DepthCells.h"

namespace usertracker {

inline float floorToleranceMm(float z) { return 35.0f + 3.0e-6f * z * z; }

struct Plane {
    Vec3 normal{0, 1, 0};  // points up, unit length
    float offset = 0;      // height(p) = dot(normal, p) + offset
    float height(const Vec3& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + offset; }
};

class FloorPlane {
public:
    explicit FloorPlane(int cellCount);

    // Looks for the floor among cells not excluded (excluded may be null); keeps the
    // previous plane when none is found. Returns whether a floor is known.
    bool fit(const DepthCells& cells, const uint8_t* excluded);

    bool known() const { return known_; }
    const Plane& plane() const { return plane_; }
    // Whether a point lies on the floor, with a tolerance growing with the sensor's noise.
    bool onFloor(const Vec3& p) const { return known_ && plane_.height(p) < floorToleranceMm(p.z); }

private:
    float inlierWidth(const DepthCells& cells, const Plane& plane) const;
    uint32_t nextRandom();
    int neighbourOffset();

    bool known_ = false;
    Plane plane_;
    uint32_t rng_ = 0x9e3779b9u;
    std::vector<int> samples_;  // candidate cells of the current fit
    std::vector<Vec3> normals_;  // their surface normals
};

}  // namespace usertracker
