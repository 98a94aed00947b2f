#include "FloorPlane.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kSampleCells = 1200;
constexpr int kIterations = 300;  // the floor may be a small part of the view
constexpr int kMinNeighbourSamples = 3, kNeighbourSamples = 60;  // in sample order: within ~7 rows
constexpr float kInlierMm = 40.0f;
constexpr float kMinUpComponent = 0.8f;  // the floor tilts at most ~37 degrees in view
constexpr float kLevelUpComponent = 0.97f;  // within ~14 degrees
constexpr float kFacingDot = 0.8f;
constexpr float kMinSensorHeightMm = 350.0f, kMaxSensorHeightMm = 3500.0f;
constexpr int kNormalStep = 3;
constexpr float kBelowMm = 80.0f;        // a floor has (almost) nothing under it
constexpr float kMinFloorWidthMm = 1000.0f;  // the floor in view spans at least this much across

// A sample supports a plane when its surface faces the same way, or when its
// normal is unknown (readings missing around it, as on a floor seen at a grazing angle).
bool faces(const Vec3& sampleNormal, const Vec3& planeNormal) {
    return dot(sampleNormal, sampleNormal) < 0.5f || dot(sampleNormal, planeNormal) > kFacingDot;
}

}  // namespace

FloorPlane::FloorPlane(int cellCount) {
    samples_.reserve(std::min(cellCount, kSampleCells));
    normals_.reserve(std::min(cellCount, kSampleCells));
}

int FloorPlane::neighbourOffset() {
    const int span = static_cast<int>(nextRandom() % (2 * kNeighbourSamples + 1)) - kNeighbourSamples;
    return span >= 0 ? span + kMinNeighbourSamples : span - kMinNeighbourSamples;
}

uint32_t FloorPlane::nextRandom() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return rng_ >> 8;
}

// How far across the plane's inliers among the samples spread.
float FloorPlane::inlierWidth(const DepthCells& cells, const Plane& plane) const {
    float low = 1e9f, high = -1e9f;
    for (int k = 0; k < static_cast<int>(samples_.size()); ++k) {
        const Vec3& p = cells.point(samples_[k]);
        const float h = plane.height(p);
        if (h <= -kInlierMm || h >= kInlierMm || !faces(normals_[k], plane.normal)) continue;
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    return high - low;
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
    // Each sample's surface normal from its neighbours: a plane's inliers must face
    // the way it does, or the band of a tilted plane across walls and cupboards
    // would count as floor.
    normals_.resize(n);
    const int w = cells.width();
    for (int k = 0; k < n; ++k) {
        const int i = samples_[k], cx = i % w, cy = i / w;
        normals_[k] = {};
        if (cx < kNormalStep || cx >= w - kNormalStep || cy < kNormalStep || cy >= cells.height() - kNormalStep)
            continue;
        const int l = i - kNormalStep, r = i + kNormalStep, u = i - kNormalStep * w, d = i + kNormalStep * w;
        if (!cells.depth(l) || !cells.depth(r) || !cells.depth(u) || !cells.depth(d)) continue;
        Vec3 normal = cross(cells.point(r) - cells.point(l), cells.point(u) - cells.point(d));
        normals_[k] = normalized(normal, {});
        if (normals_[k].y < 0) normals_[k] = normals_[k] * -1.0f;
    }

    // The best plane overall and the best nearly level one: a sensor usually looks
    // about level, and a level plane that explains a quarter as much is still the floor
    // rather than a tilted plane through the floor's edge and a desk.
    int bestInliers = 0, levelInliers = 0;
    Plane best, level;
    for (int it = 0; it < kIterations; ++it) {
        // Triplets from one neighbourhood of the image mostly lie on one surface.
        const int ia = static_cast<int>(nextRandom() % n);
        const int ib = std::clamp(ia + neighbourOffset(), 0, n - 1), ic = std::clamp(ia + neighbourOffset(), 0, n - 1);
        const Vec3& a = cells.point(samples_[ia]);
        const Vec3& b = cells.point(samples_[ib]);
        const Vec3& c = cells.point(samples_[ic]);
        Vec3 normal = cross(b - a, c - a);
        const float len = length(normal);
        if (len < 1e-3f) continue;
        normal = normal * (1.0f / len);
        if (normal.y < 0) normal = normal * -1.0f;
        if (normal.y < kMinUpComponent) continue;
        Plane candidate{normal, -dot(normal, a)};
        // The sensor (the origin) stands well above the floor: a plane just under it is a table.
        if (candidate.offset < kMinSensorHeightMm || candidate.offset > kMaxSensorHeightMm) continue;
        int inliers = 0, below = 0;
        for (int k = 0; k < n; ++k) {
            const float h = candidate.height(cells.point(samples_[k]));
            if (h > -kInlierMm && h < kInlierMm) inliers += faces(normals_[k], normal);
            else if (h < -kBelowMm) ++below;
        }
        if (below * 100 > n) continue;  // a table top, a step, a tilted plane: not the floor
        if (inliers > bestInliers) {
            bestInliers = inliers;
            best = candidate;
        }
        if (normal.y > kLevelUpComponent && inliers > levelInliers) {
            levelInliers = inliers;
            level = candidate;
        }
    }
    if (levelInliers * 4 >= bestInliers) {
        best = level;
        bestInliers = levelInliers;
    }
    if (bestInliers * 50 < n) return known_;  // a floor that shows little of itself still counts
    if (inlierWidth(cells, best) < kMinFloorWidthMm) return known_;  // the feet of someone on no visible floor

    // Least squares on the inliers (height as a + b x + c z, the floor being near
    // level in its own frame is not needed: the fit is in camera coordinates).
    for (int pass = 0; pass < 2; ++pass) {
        double sxx = 0, sxz = 0, szz = 0, sx = 0, sz = 0, sy = 0, sxy = 0, szy = 0, count = 0;
        for (int k = 0; k < n; ++k) {
            const Vec3& p = cells.point(samples_[k]);
            const float h = best.height(p);
            if (h <= -kInlierMm || h >= kInlierMm || !faces(normals_[k], best.normal)) continue;
            sxx += p.x * p.x;
            sxz += p.x * p.z;
            szz += p.z * p.z;
            sx += p.x;
            sz += p.z;
            sy += p.y;
            sxy += p.x * p.y;
            szy += p.z * p.y;
            ++count;
        }
        // Solve [sxx sxz sx; sxz szz sz; sx sz count] [a b c] = [sxy szy sy] for y = a x + b z + c.
        const double m[3][3] = {{sxx, sxz, sx}, {sxz, szz, sz}, {sx, sz, count}};
        const double v[3] = {sxy, szy, sy};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (count < 3 || std::fabs(det) < 1e-9) break;
        double solution[3];
        for (int col = 0; col < 3; ++col) {
            double t[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) t[r][c] = c == col ? v[r] : m[r][c];
            solution[col] = (t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                             t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                             t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0])) /
                            det;
        }
        // y - a x - b z - c = 0: normal (-a, 1, -b) scaled to unit length.
        const Vec3 raw{static_cast<float>(-solution[0]), 1.0f, static_cast<float>(-solution[1])};
        const float len = length(raw);
        best.normal = raw * (1.0f / len);
        best.offset = static_cast<float>(-solution[2] / len);
    }
    plane_ = best;
    known_ = true;
    return true;
}

}  // namespace usertracker
