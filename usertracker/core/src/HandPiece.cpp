// A hand held out towards the sensor is often seen apart from its arm (the fist hides
// the forearm behind it, its edge casts a band without readings), and may not be
// counted as part of the body. An arm's end right beside a small piece that lies
// clearly nearer goes on into that piece: it is the hand.
#include <algorithm>
#include <cmath>

#include "SkeletonFit.h"
#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kBesideCells = 12;  // around the arm's end (across the band without readings a fist's edge casts)
constexpr int kNearerMm = 150;           // the piece lies at least this much nearer than the arm's end...
constexpr int kNextNearerMm = 50;        // ...and a piece after it (a hand in fragments) this much nearer
constexpr int kMaxPieces = 3;
constexpr int kSameSurfaceMm = 40;       // neighbouring cells of one piece
constexpr float kMaxPieceShare = 0.12f;  // of the height: no cell of a hand farther from the piece's start
constexpr float kFrontMm = 30.0f;        // the piece's front: cells this near its nearest reading
constexpr uint8_t kVisited = 2;          // in isMember_, while the piece is gathered

}  // namespace

bool SkeletonFitter::handPieceBeside(const DepthCells& cells, const Vec3& end, float height, Vec3& front) {
    if (!pieceBeside(cells, end, kNearerMm, height, front)) return false;
    for (int k = 1; k < kMaxPieces; ++k) {
        Vec3 next;
        if (!pieceBeside(cells, front, kNextNearerMm, height, next)) break;
        front = next;
    }
    return true;
}

bool SkeletonFitter::pieceBeside(const DepthCells& cells, const Vec3& end, int nearerMm, float height, Vec3& front) {
    const int centre = cells.cellOf(end);
    if (centre < 0) return false;
    const int w = cells.width(), cx = centre % w, cy = centre / w;
    int start = -1;
    for (int y = std::max(0, cy - kBesideCells); y <= std::min(cells.height() - 1, cy + kBesideCells); ++y)
        for (int x = std::max(0, cx - kBesideCells); x <= std::min(w - 1, cx + kBesideCells); ++x) {
            const int c = y * w + x;
            if (isMember_[c] || cells.depth(c) == 0 || cells.depth(c) + nearerMm >= end.z) continue;
            if (start < 0 || cells.depth(c) < cells.depth(start)) start = c;
        }
    if (start < 0) return false;
    // Gather the piece; more than a hand's size away from its start: something else.
    const Vec3 origin = cells.point(start);
    const float maxExtent = kMaxPieceShare * height;
    // The piece's cells follow those of pieces already taken for a hand in this fit.
    const int first = attached_;
    int count = first, nearest = cells.depth(start);
    bool small = true;
    piece_[count++] = start;
    isMember_[start] = kVisited;
    for (int k = first; k < count && small; ++k) {
        const int c = piece_[k], x = c % w, y = c / w;
        const int next[4] = {x > 0 ? c - 1 : -1, x < w - 1 ? c + 1 : -1, y > 0 ? c - w : -1,
                             y < cells.height() - 1 ? c + w : -1};
        for (int n : next) {
            if (n < 0 || isMember_[n] || cells.depth(n) == 0 ||
                std::abs(static_cast<int>(cells.depth(n)) - static_cast<int>(cells.depth(c))) > kSameSurfaceMm)
                continue;
            if (distance(cells.point(n), origin) > maxExtent) {
                small = false;
                break;
            }
            isMember_[n] = kVisited;
            piece_[count++] = n;
            nearest = std::min<int>(nearest, cells.depth(n));
        }
    }
    Vec3 sum;
    int inFront = 0;
    for (int k = first; k < count; ++k) {
        const int c = piece_[k];
        // A hand's cells count as the body's for the rest of the fit.
        isMember_[c] = small ? 1 : 0;
        if (cells.depth(c) > nearest + kFrontMm) continue;
        sum = sum + cells.point(c);
        ++inFront;
    }
    if (!small || inFront == 0) {
        for (int k = first; k < count; ++k) isMember_[piece_[k]] = 0;
        return false;
    }
    attached_ = count;
    front = sum * (1.0f / inFront);
    return true;
}

}  // namespace usertracker
