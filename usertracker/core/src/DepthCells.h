#pragma once
// The depth frame reduced to 2x2-pixel cells, each with its real-world point.
// All per-frame work above the pixel level runs on cells: a quarter of the data,
// still about 7 mm apart at 2 m.
#include <cstdint>
#include <vector>

#include "usertracker/Types.h"

namespace usertracker {

constexpr int kCellSize = 2;

class DepthCells {
public:
    explicit DepthCells(const CameraModel& camera);

    // Each cell takes the nearest valid depth of its pixels (0 = no reading). A
    // mirrored frame is read flipped back: the cells are always the unmirrored view.
    void update(const uint16_t* depth, bool mirrored);

    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return width_ * height_; }
    uint16_t depth(int cell) const { return depth_[cell]; }
    const uint16_t* depths() const { return depth_.data(); }
    int validCount() const { return valid_; }  // cells with a reading this frame
    const uint16_t* previousDepths() const { return previous_.data(); }  // last frame's cells
    const Vec3& point(int cell) const { return points_[cell]; }
    // Whether pixel (x, y) of the unmirrored frame read close to its cell's depth
    // (Segmentation::jumpMm): it shows the cell's surface, not what lies behind.
    bool onSurface(int x, int y) const;
    // The cell a real-world point is seen in; -1 outside the image or not in front of the sensor.
    int cellOf(const Vec3& real) const;
    // A cell's point is (xFactors()[column] * z, yFactor(row) * z, z).
    const float* xFactors() const { return xFactor_.data(); }
    float yFactor(int row) const { return yFactor_[row]; }
    // Real-world point of any cell at the given depth.
    Vec3 pointAt(int cell, float z) const;
    // Edge length of one cell in mm at depth z.
    float cellSizeAt(float z) const { return z * cellSizePerMm_; }

private:
    CameraModel camera_;
    int width_, height_;
    int valid_ = 0;
    float cellSizePerMm_;
    std::vector<float> xFactor_, yFactor_;  // per cell column / row: real = factor * z
    std::vector<uint16_t> depth_, previous_;
    std::vector<uint8_t> surface_;  // per cell: bit (2 * row + column) per pixel on its surface
    std::vector<Vec3> points_;
};

}  // namespace usertracker
