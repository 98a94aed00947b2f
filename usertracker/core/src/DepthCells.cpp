#include "DepthCells.h"

#include <algorithm>
#include <cmath>

namespace usertracker {

DepthCells::DepthCells(const CameraModel& camera)
    : camera_(camera),
      width_((camera.width + kCellSize - 1) / kCellSize),
      height_((camera.height + kCellSize - 1) / kCellSize),
      cellSizePerMm_(static_cast<float>(kCellSize * 2.0 * std::tan(camera.fovH / 2.0) / camera.width)),
      xFactor_(width_), yFactor_(height_),
      depth_(static_cast<size_t>(width_) * height_, 0),
      previous_(depth_.size(), 0),
      points_(static_cast<size_t>(width_) * height_) {
    const double xToZ = 2.0 * std::tan(camera.fovH / 2.0);
    const double yToZ = 2.0 * std::tan(camera.fovV / 2.0);
    const double centre = (kCellSize - 1) / 2.0;
    for (int cx = 0; cx < width_; ++cx)
        xFactor_[cx] = static_cast<float>(((cx * kCellSize + centre) / camera.width - 0.5) * xToZ);
    for (int cy = 0; cy < height_; ++cy)
        yFactor_[cy] = static_cast<float>((0.5 - (cy * kCellSize + centre) / camera.height) * yToZ);
}

Vec3 DepthCells::pointAt(int cell, float z) const {
    return {xFactor_[cell % width_] * z, yFactor_[cell / width_] * z, z};
}

int DepthCells::cellOf(const Vec3& real) const {
    if (!(real.z > 0)) return -1;
    const Vec3 p = camera_.toProjective(real);
    if (!(p.x >= 0 && p.y >= 0 && p.x < camera_.width && p.y < camera_.height)) return -1;
    return static_cast<int>(p.y) / kCellSize * width_ + static_cast<int>(p.x) / kCellSize;
}

namespace {

// A reading as a key whose minimum is the nearest valid one: invalid readings (0,
// and at or beyond the largest depth) become the largest key.
inline uint16_t key(uint16_t d, uint16_t maxDepth) { return d < maxDepth ? static_cast<uint16_t>(d - 1) : 0xffff; }
inline uint16_t smaller(uint16_t a, uint16_t b) { return a < b ? a : b; }

}  // namespace

void DepthCells::update(const uint16_t* depth) {
    const int w = camera_.width, h = camera_.height;
    const uint16_t maxDepth = camera_.maxDepth;
    depth_.swap(previous_);
    int valid = 0;
    for (int cy = 0; cy < height_; ++cy) {
        const uint16_t* row0 = depth + static_cast<size_t>(cy * kCellSize) * w;
        const uint16_t* row1 = cy * kCellSize + 1 < h ? row0 + w : row0;
        const float yf = yFactor_[cy];
        uint16_t* out = depth_.data() + static_cast<size_t>(cy) * width_;
        Vec3* points = points_.data() + static_cast<size_t>(cy) * width_;
        for (int cx = 0; cx < width_; ++cx) {
            const int x0 = cx * kCellSize, x1 = x0 + 1 < w ? x0 + 1 : x0;
            const uint16_t nearest = smaller(smaller(key(row0[x0], maxDepth), key(row0[x1], maxDepth)),
                                             smaller(key(row1[x0], maxDepth), key(row1[x1], maxDepth)));
            const uint16_t best = static_cast<uint16_t>(nearest + 1);  // the largest key wraps to 0
            out[cx] = best;
            valid += best != 0;
            const float z = best;
            points[cx] = {xFactor_[cx] * z, yf * z, z};
        }
    }
    valid_ = valid;
}

}  // namespace usertracker
