/*
 * Reduces a depth frame to cells and gives each a point in camera space. The constructor works out
 * one factor per column and per row, so a point costs only multiplications by its depth. update
 * then fills depths, surface bits and points a row at a time, while cellOf and onSurface lead from
 * a point or a pixel back to its cell.
 */
#include "DepthCells.h"

#include <algorithm>
#include <cmath>

#include "CellRows.h"

namespace usertracker {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "points are stored as packed triples");

DepthCells::DepthCells(const CameraModel& camera)
    : camera_(camera),
      width_((camera.width + kCellSize - 1) / kCellSize),
      height_((camera.height + kCellSize - 1) / kCellSize),
      cellSizePerMm_(static_cast<float>(kCellSize * 2.0 * std::tan(camera.fovH / 2.0) / camera.width)),
      xFactor_(width_), yFactor_(height_),
      depth_(static_cast<size_t>(width_) * height_, 0),
      previous_(depth_.size(), 0),
      surface_(depth_.size(), 0),
      points_(static_cast<size_t>(width_) * height_) {
    const double xToZ = 2.0 * std::tan(camera.fovH / 2.0);
    const double yToZ = 2.0 * std::tan(camera.fovV / 2.0);
    // A cell's middle lies between its pixels: cell 3 covers pixels 6 and 7, so its factor is
    // taken at 6.5.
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
    // Written as a negation so that a NaN depth is rejected along with zero and negative ones.
    if (!(real.z > 0)) return -1;
    const Vec3 p = camera_.toProjective(real);
    if (!(p.x >= 0 && p.y >= 0 && p.x < camera_.width && p.y < camera_.height)) return -1;
    return static_cast<int>(p.y) / kCellSize * width_ + static_cast<int>(p.x) / kCellSize;
}

// The pixel must lie inside the image, as nothing checks it here. Pixel (5, 2) is bit 1 of column
// 2, row 1.
bool DepthCells::onSurface(int x, int y) const {
    const int cell = y / kCellSize * width_ + x / kCellSize;
    return (surface_[cell] >> ((y % kCellSize) * kCellSize + x % kCellSize)) & 1;
}

// Row by row: the cells of the two pixel rows in the frame's own order, turned back
// when the frame is mirrored, then their points.
void DepthCells::update(const uint16_t* depth, bool mirrored) {
    const int w = camera_.width, h = camera_.height;
    const uint16_t maxDepth = camera_.maxDepth;
    // After the swap depth_ holds values two frames old, so the loop must overwrite every cell.
    depth_.swap(previous_);
    // A mirrored frame of odd width does not split into the same pixel pairs.
    const bool pairsMatch = !mirrored || w % kCellSize == 0;
    int valid = 0;
    for (int cy = 0; cy < height_; ++cy) {
        const uint16_t* row0 = depth + static_cast<size_t>(cy * kCellSize) * w;
        const uint16_t* row1 = cy * kCellSize + 1 < h ? row0 + w : row0;
        uint16_t* out = depth_.data() + static_cast<size_t>(cy) * width_;
        uint8_t* surface = surface_.data() + static_cast<size_t>(cy) * width_;
        if (pairsMatch) {
            cellRow(row0, row1, w, maxDepth, out, surface);
            if (mirrored) reverseCellRow(out, surface, width_);
        } else {
            mirroredOddCellRow(row0, row1, w, maxDepth, out, surface);
        }
        // Points come after any reversal, because xFactor_ runs in unmirrored column order.
        valid += cellPoints(out, xFactor_.data(), yFactor_[cy], width_, points_.data() + static_cast<size_t>(cy) * width_);
    }
    valid_ = valid;
}

}  // namespace usertracker
