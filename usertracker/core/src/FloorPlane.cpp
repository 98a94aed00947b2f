#include "FloorPlane.h"

#include <algorithm>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kSampleCells = 1200;
constexpr int kIterations = 80;
constexpr float kInlierMm = 40.0f;
constexpr float kMinUpComponent = 0.8f;  // the floor tilts at most ~37 degrees in view
constexpr float kBelowMm = 150.0f;       // a floor has (almost) nothing under it

}  // namespace

FloorPlane::FloorPlane(int cellCount) { samples_.reserve(std::min(cellCount, kSampleCells)); }

uint32_t FloorPlane::nextRandom() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return rng_ >> 8;
}

bool FloorPlane::fit(const DepthCells& cells, const uint8_t* excluded) {
    // Candidates: valid cells of the lower 60% of the image, spread evenly.
    samples_.clear();
    const int firstRow = cells.height() * 2 / 5;
    const int candidates = (cells.height() - firstRow) * cells.width();
    const int stride = std::max(1, candidates / kSampleCells);
    for (int i = firstRow * cells.width(); i < cells.count() && static_cast<int>(samples_.size()) < kSampleCells;
         i += stride) {
        if (cells.depth(i) != 0 && (excluded == nullptr || !excluded[i])) samples_.push_back(i);
    }
    const int n = static_cast<int>(samples_.size());
    if (n < 50) return known_;

    int bestInliers = 0;
    Plane best;
    for (int it = 0; it < kIterations; ++it) {
        const Vec3& a = cells.point(samples_[nextRandom() % n]);
        const Vec3& b = cells.point(samples_[nextRandom() % n]);
        const Vec3& c = cells.point(samples_[nextRandom() % n]);
        Vec3 normal = cross(b - a, c - a);
        const float len = length(normal);
        if (len < 1e-3f) continue;
        normal = normal * (1.0f / len);
        if (normal.y < 0) normal = normal * -1.0f;
        if (normal.y < kMinUpComponent) continue;
        Plane candidate{normal, -dot(normal, a)};
        int inliers = 0, below = 0;
        for (int s : samples_) {
            const float h = candidate.height(cells.point(s));
            if (h > -kInlierMm && h < kInlierMm) ++inliers;
            else if (h < -kBelowMm) ++below;
        }
        if (below * 50 > n) continue;  // a table top or a step, not the floor
        if (inliers > bestInliers) {
            bestInliers = inliers;
            best = candidate;
        }
    }
    if (bestInliers * 10 < n) return known_;

    // Refine the offset on the inliers so noise in the three samples does not tilt heights.
    double sum = 0;
    int count = 0;
    for (int s : samples_) {
        const float h = best.height(cells.point(s));
        if (h > -kInlierMm && h < kInlierMm) {
            sum += h;
            ++count;
        }
    }
    best.offset -= static_cast<float>(sum / count);
    plane_ = best;
    known_ = true;
    return true;
}

}  // namespace usertracker
