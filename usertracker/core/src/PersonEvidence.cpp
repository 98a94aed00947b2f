#include "PersonEvidence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace usertracker {
namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();

// Heights of a head: a child of 1.1 m to a tall adult, standing or seated.
constexpr float kMinHeadTopMm = 800.0f, kMaxHeadTopMm = 2300.0f;  // above a known floor
constexpr float kHeadBandMm = 110.0f;        // the head's outline: this far below its top
constexpr float kMinHeadWidthMm = 70.0f, kMaxHeadWidthMm = 320.0f;
// Shoulders: the outline beside the head drops (a neck) and reaches out beyond the head.
constexpr float kMinNeckDropMm = 120.0f;
// A tall adult's shoulder, where it leaves the neck, lies about 300 mm below the top of
// the head (a child's less); the rounded flank of a crown of leaves keeps falling.
constexpr float kMaxShoulderDropMm = 420.0f;
constexpr float kShoulderBeyondHeadMm = 50.0f;
constexpr float kMaxShoulderReachMm = 600.0f;
constexpr float kMinHeadSpacingMm = 300.0f;
// A trunk below the head: most columns across a chest's width around it reach through chest
// height (a raised hand has none, its forearm is too narrow), or end there behind
// something nearer (a person in a second row) or at the image's bottom (near the sensor).
constexpr float kChestHighMm = 450.0f, kChestLowMm = 650.0f;  // below the head's top
constexpr float kChestHalfWidthMm = 150.0f;
constexpr int kChestColumnsPercent = 70;
// A shoulder out of sight: behind something this much nearer, within these rows below the outline.
constexpr int kHiddenByMm = 300;
constexpr int kHiddenRows = 12;
// Legs: where the piece reaches the floor, the band from knee to mid thigh is this wide,
// and each of its slices under the head at least as wide as one leg seen from the side
// (a pole under coats, standing under its hat, is thinner; a chair's leg below a seated
// person stands beside or behind the body's centre).
constexpr float kFloorReachMm = 200.0f;
constexpr float kLegBandLow = 0.12f, kLegBandHigh = 0.4f;  // of the head's height
constexpr float kMinLegsWidthMm = 130.0f;
constexpr int kLegSlices = 3;
constexpr float kMinLegWidthMm = 70.0f;
// Legs hold their width or widen from the knees up to the thighs; a pot under a plant's
// stem narrows: the band's top slice is this share of its lowest at least.
constexpr int kMinThighsOfKneesPercent = 60;

}  // namespace

PersonEvidence::PersonEvidence(int cellColumns)
    : top_(cellColumns, kNone), point_(cellColumns), row_(cellColumns, 0), legColumn_(cellColumns, 0) {}

// Whether the column beside the piece is out of the image, or nearer than the
// piece's column next to it at its top and just below: the shoulder is out of sight.
bool PersonEvidence::hiddenAt(const DepthCells& cells, int column, int nextTo) const {
    const int w = cells.width();
    if (column < 0 || column >= w) return true;
    const float z = point_[nextTo].z;
    for (int cy = row_[nextTo]; cy < std::min(cells.height(), row_[nextTo] + kHiddenRows); ++cy) {
        const uint16_t d = cells.depth(cy * w + column);
        if (d != 0 && d + kHiddenByMm < z) return true;
    }
    return false;
}

// The width of the outline within the head's band below the column's top, and the columns it spans.
float PersonEvidence::headWidth(int k, float cellMm, int& left, int& right) const {
    const float t = top_[k];
    left = right = k;
    while (left > first_ && top_[left - 1] > t - kHeadBandMm) --left;
    while (right < first_ + columns_ - 1 && top_[right + 1] > t - kHeadBandMm) ++right;
    return std::fabs(point_[right].x - point_[left].x) + cellMm;
}

bool PersonEvidence::headWidthFits(int k, float cellMm) const {
    int left = k, right = k;
    const float width = headWidth(k, cellMm, left, right);
    return width >= kMinHeadWidthMm && width <= kMaxHeadWidthMm;
}

int PersonEvidence::highestColumn() const {
    int best = first_;
    for (int k = first_; k < first_ + columns_; ++k)
        if (top_[k] > top_[best]) best = k;
    return best;
}

// Whether the column's top ends below something nearer: the rest is out of sight.
bool PersonEvidence::hiddenAbove(const DepthCells& cells, int column) const {
    const int row = row_[column] - 1;
    if (row < 0) return true;
    const uint16_t d = cells.depth(row * cells.width() + column);
    return d != 0 && d + kHiddenByMm < point_[column].z;
}

// Whether the first reading from the cell on in steps of (dx, dy), past a strip of
// shadow (no reading), is something nearer than z.
bool PersonEvidence::nearerNext(const DepthCells& cells, int cx, int cy, int dx, int dy, float z) const {
    for (int k = 1; k <= kHiddenRows; ++k) {
        const int x = cx + k * dx, y = cy + k * dy;
        if (x < 0 || y < 0 || x >= cells.width() || y >= cells.height()) return false;
        const uint16_t d = cells.depth(y * cells.width() + x);
        if (d != 0) return d + kHiddenByMm < z;
    }
    return false;
}

// A top framed by something nearer above it and on both sides: a window onto the
// background (wall seen between a person's arm and side), not a head.
bool PersonEvidence::framedTop(const DepthCells& cells, int column, int left, int right) const {
    const float z = point_[column].z;
    const int row = row_[column];
    return nearerNext(cells, column, row, 0, -1, z) && nearerNext(cells, left, row_[left], -1, 0, z) &&
           nearerNext(cells, right, row_[right], 1, 0, z);
}

// The column tops its hump of the outline: on both sides the outline drops by a neck
// before anything rises higher (arms raised beside a head leave it a peak between them).
bool PersonEvidence::isPeak(int k, float cellMm) const {
    const float t = top_[k];
    const int reach = static_cast<int>(kMaxShoulderReachMm / cellMm);
    for (int step : {-1, 1}) {
        for (int j = k + step; j >= first_ && j < first_ + columns_ && std::abs(j - k) <= reach; j += step) {
            if (top_[j] == kNone || top_[j] < t - kMinNeckDropMm) break;
            if (top_[j] > t || (top_[j] == t && step < 0)) return false;
        }
    }
    return true;
}

// Walks outwards from the head's edge along the outline: a shoulder is a column below
// the neck's drop, beyond the head, before the outline breaks off or falls away. Where
// it breaks off at the image's edge or behind something nearer, or falls away below
// something nearer, the shoulder is hidden.
PersonEvidence::Side PersonEvidence::side(const DepthCells& cells, int from, int step, float top,
                                          float centreX, float halfWidth) const {
    int last = from - step;
    bool belowNeck = false;  // the outline has dropped below the neck
    for (int k = from; k >= first_ && k < first_ + columns_; k += step) {
        const float t = top_[k];
        if (t == kNone) break;
        if (t < top - kMaxShoulderDropMm) return hiddenAbove(cells, k) ? Side::Hidden : Side::None;
        const float reach = std::fabs(point_[k].x - centreX);
        if (reach > kMaxShoulderReachMm) return Side::None;
        if (reach >= halfWidth + kShoulderBeyondHeadMm && t <= top - kMinNeckDropMm) return Side::Shoulder;
        // Rising again beside the neck: an arm raised from the shoulder.
        if (belowNeck && t > top - kMinNeckDropMm) return Side::Shoulder;
        belowNeck = belowNeck || t <= top - kMinNeckDropMm;
        last = k;
    }
    return hiddenAt(cells, last + step, last) ? Side::Hidden : Side::None;
}

bool PersonEvidence::hasTrunkBelow(const DepthCells& cells, const FloorPlane& floor, const int* members, int count,
                                   int head, int window) {
    const int from = std::max(first_, head - window), to = std::min(first_ + columns_ - 1, head + window);
    std::fill(legColumn_.begin() + from, legColumn_.begin() + to + 1, 0);
    const float high = top_[head] - kChestHighMm, low = top_[head] - kChestLowMm;
    const int w = cells.width();
    for (int m = 0; m < count; ++m) {
        const int i = members[m], cx = i % w;
        if (cx < from || cx > to || legColumn_[cx]) continue;
        const Vec3& p = cells.point(i);
        const float h = floor.known() ? floor.plane().height(p) : p.y;
        // Through chest height, or on below the image's bottom.
        if ((h <= high && h >= low) || i / w == cells.height() - 1) legColumn_[cx] = 1;
    }
    // The chest's rows, seen at the head's depth.
    const float z = point_[head].z, cellMm = cells.cellSizeAt(z);
    const int firstRow = row_[head] + static_cast<int>(kChestHighMm / cellMm);
    const int lastRow = std::min(cells.height() - 1, row_[head] + static_cast<int>(kChestLowMm / cellMm));
    int trunk = 0;
    for (int cx = from; cx <= to; ++cx) {
        bool hidden = false;
        for (int cy = firstRow; cy <= lastRow && !legColumn_[cx] && !hidden; cy += 2) {
            const uint16_t d = cells.depth(cy * w + cx);
            hidden = d != 0 && d + kHiddenByMm < z;
        }
        trunk += legColumn_[cx] || hidden;
    }
    return trunk * 100 >= (to - from + 1) * kChestColumnsPercent;
}

bool PersonEvidence::standsOnLegs(const DepthCells& cells, const FloorPlane& floor, const int* members, int count,
                                  float top, float headMinX, float headMaxX) {
    if (!floor.known()) return true;
    float bottom = 1e9f, width = 0;
    std::array<float, kLegSlices> sliceWidth{};
    std::array<bool, kLegSlices> underHead{};  // some of the slice lies within the head's width
    std::fill(legColumn_.begin() + first_, legColumn_.begin() + first_ + columns_, 0);
    const float low = kLegBandLow * top, high = kLegBandHigh * top;
    for (int m = 0; m < count; ++m) {
        const int i = members[m];
        const Vec3& p = cells.point(i);
        const float h = floor.plane().height(p);
        bottom = std::min(bottom, h);
        if (h < low || h > high) continue;
        // One bit per slice the column is seen in, and the top bit for the band.
        const int slice = std::min(kLegSlices - 1, static_cast<int>((h - low) / (high - low) * kLegSlices));
        const uint8_t band = 1u << kLegSlices, bit = static_cast<uint8_t>(1u << slice);
        uint8_t& seen = legColumn_[i % cells.width()];
        const float size = cells.cellSizeAt(p.z);
        if (!(seen & band)) width += size;
        if (!(seen & bit)) sliceWidth[slice] += size;
        seen |= band | bit;
        underHead[slice] = underHead[slice] || (p.x >= headMinX && p.x <= headMaxX);
    }
    if (bottom > kFloorReachMm) return true;
    // Only a slice the piece reaches down through is judged: one it ends in (its lowest
    // cells merging into the floor, or cut by something in front) shows a sliver, not a
    // leg's width, and one with nothing of the piece in it is hidden. A thin slice with
    // nothing under the head is what stands beside the body (a chair's legs below a seated
    // person whose lower legs are apart from it), not what the body stands on.
    for (int k = 0; k < kLegSlices; ++k) {
        const float sliceLow = low + (high - low) * k / kLegSlices;
        if (bottom <= sliceLow && sliceWidth[k] > 0 && sliceWidth[k] < kMinLegWidthMm && underHead[k]) return false;
    }
    // Judged only where the piece reaches down through the whole band.
    const float knees = sliceWidth[0], thighs = sliceWidth[kLegSlices - 1];
    if (bottom <= low && thighs * 100 < knees * kMinThighsOfKneesPercent) return false;
    return width >= kMinLegsWidthMm;
}

void PersonEvidence::find(const DepthCells& cells, const FloorPlane& floor, const int* members, int count,
                          Heads& out) {
    out.count = 0;
    out.narrowTop = out.halfHead = false;
    if (count == 0) return;
    const int w = cells.width();
    int minCx = w, maxCx = -1;
    float zSum = 0, headMinX = 0, headMaxX = 0;  // the first head's width
    for (int m = 0; m < count; ++m) {
        const int cx = members[m] % w;
        minCx = std::min(minCx, cx);
        maxCx = std::max(maxCx, cx);
    }
    first_ = minCx;
    columns_ = maxCx - minCx + 1;
    std::fill(top_.begin() + minCx, top_.begin() + maxCx + 1, kNone);
    for (int m = 0; m < count; ++m) {
        const int i = members[m];
        const Vec3& p = cells.point(i);
        zSum += p.z;
        const float h = floor.known() ? floor.plane().height(p) : p.y;
        float& t = top_[i % w];
        if (h > t) {
            t = h;
            point_[i % w] = p;
            row_[i % w] = i / w;
        }
    }
    const float cellMm = cells.cellSizeAt(zSum / count);
    out.narrowTop = headWidthFits(highestColumn(), cellMm);
    for (int k = minCx; k <= maxCx && out.count < kMaxHeadsPerPiece; ++k) {
        const float t = top_[k];
        if (t == kNone || (floor.known() && (t < kMinHeadTopMm || t > kMaxHeadTopMm))) continue;
        if (!isPeak(k, cellMm)) continue;
        int left = k, right = k;
        const float width = headWidth(k, cellMm, left, right);
        if (width < kMinHeadWidthMm || width > kMaxHeadWidthMm || framedTop(cells, k, left, right)) continue;
        const float centreX = 0.5f * (point_[left].x + point_[right].x), half = 0.5f * width;
        const Side onLeft = side(cells, left - 1, -1, t, centreX, half);
        const Side onRight = side(cells, right + 1, 1, t, centreX, half);
        if (onLeft == Side::None && onRight == Side::None) continue;
        const int chestWindow = std::max(1, static_cast<int>(kChestHalfWidthMm / cellMm));
        if (!hasTrunkBelow(cells, floor, members, count, k, chestWindow)) continue;
        out.halfHead = out.halfHead || onLeft == Side::Shoulder || onRight == Side::Shoulder;
        if (onLeft == Side::None || onRight == Side::None) continue;
        if (out.count > 0 && std::fabs(point_[k].x - out.top[out.count - 1].x) < kMinHeadSpacingMm) continue;
        if (out.count == 0) {
            headMinX = std::min(point_[left].x, point_[right].x);
            headMaxX = std::max(point_[left].x, point_[right].x);
        }
        out.full[out.count] = onLeft == Side::Shoulder && onRight == Side::Shoulder;
        out.top[out.count++] = point_[k];
    }
    if (out.count > 0 &&
        !standsOnLegs(cells, floor, members, count, floor.plane().height(out.top[0]), headMinX, headMaxX))
        out.count = 0;
}

}  // namespace usertracker
