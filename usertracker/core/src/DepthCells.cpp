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

void DepthCells::update(const uint16_t* depth) {
    const int w = camera_.width, h = camera_.height;
    const uint16_t maxDepth = camera_.maxDepth;
    depth_.swap(previous_);
    for (int cy = 0; cy < height_; ++cy) {
        const int y0 = cy * kCellSize, y1 = std::min(y0 + kCellSize, h);
        const float yf = yFactor_[cy];
        for (int cx = 0; cx < width_; ++cx) {
            const int x0 = cx * kCellSize, x1 = std::min(x0 + kCellSize, w);
            uint16_t best = 0;
            for (int y = y0; y < y1; ++y) {
                const uint16_t* row = depth + static_cast<size_t>(y) * w;
                for (int x = x0; x < x1; ++x) {
                    const uint16_t d = row[x];
                    if (d != 0 && d < maxDepth && (best == 0 || d < best)) best = d;
                }
            }
            const int cell = cy * width_ + cx;
            depth_[cell] = best;
            const float z = best;
            points_[cell] = {xFactor_[cx] * z, yf * z, z};
        }
    }
}

}  // namespace usertracker
