// Every joint's confidence checked against what the sensor shows where the joint
// is: a joint outside the image, or behind something nearer that is not this body,
// cannot be seen (confidence 0); one behind a nearer part of the body itself (a
// shoulder behind a pointing arm) is at most inferred; a joint with no surface of
// the body around it at its depth is not where it was placed (0); one near where
// the body runs off the image's side is at most inferred, and so is a hand beside
// anything clearly nearer, even of the body's piece (an arm whose visible end meets
// a desk's top taken into the piece carries on hidden under it).
#include <algorithm>
#include <cmath>

#include "SkeletonFit.h"
#include "VecMath.h"

namespace usertracker {
namespace {

// How far the body's surface lies in front of each joint, of the height (about
// human proportions).
constexpr float kJointDepthShare[kJointCount] = {
    0.055f,                 // head
    0.025f, 0.065f,         // neck, torso
    0.035f, 0.025f, 0.06f,  // left shoulder, elbow, hand (a hand seen end-on shows its front)
    0.035f, 0.025f, 0.06f,  // right
    0.065f, 0.035f, 0.03f,  // left hip, knee, foot
    0.065f, 0.035f, 0.03f,  // right
};
constexpr float kFrontMarginMm = 0.0f, kBackMarginMm = 60.0f;
constexpr float kNearbyMm = 150.0f;  // the body's surface this much nearer or farther still supports a guess
constexpr int kMaxWindowCells = 6;  // half the search window around the joint, in cells
constexpr float kInferred = 0.5f;
constexpr int kBesideCells = 3;           // around a joint or a limb's end, at least
constexpr float kBesideMm = 60.0f;        // ... and this far: past the shadow a nearer edge casts beside it
constexpr int kOccluderNearerMm = 150;    // this much nearer beside it: something in front of the limb
// A body cut by the image's side edge is fitted to the part in view, so its joints
// may lie up to about a shoulder's width (of the height) farther out, beyond it.
constexpr float kBeyondTheEdgeShare = 0.15f;

// The limbs as the skeleton places them, with their thickness (a share of the height).
struct Bone {
    Joint from, to;
    float radiusShare;
};
constexpr Bone kLimbs[] = {
    {Joint::LeftShoulder, Joint::LeftElbow, 0.025f},   {Joint::LeftElbow, Joint::LeftHand, 0.025f},
    {Joint::RightShoulder, Joint::RightElbow, 0.025f}, {Joint::RightElbow, Joint::RightHand, 0.025f},
    {Joint::LeftHip, Joint::LeftKnee, 0.04f},          {Joint::LeftKnee, Joint::LeftFoot, 0.03f},
    {Joint::RightHip, Joint::RightKnee, 0.04f},        {Joint::RightKnee, Joint::RightFoot, 0.03f},
};
constexpr float kLimbSamples[] = {0.25f, 0.5f, 0.75f, 1.0f};  // along a limb, from its root

// A limb passes in front of the joint on its line of sight: an arm pointing at the
// sensor hides its own shoulder and elbow, an arm across the body the chest.
bool coveredByALimb(const Skeleton& s, int joint, float jointDepth, float height) {
    const Vec3& p = s[joint].position;
    const Vec3 ray = normalized(p, {0, 0, 1});
    for (const Bone& b : kLimbs) {
        const JointEstimate& from = s[static_cast<int>(b.from)];
        const JointEstimate& to = s[static_cast<int>(b.to)];
        if (from.confidence == 0 || to.confidence == 0 || static_cast<int>(b.to) == joint) continue;
        for (float t : kLimbSamples) {
            const Vec3 q = lerp(from.position, to.position, t);
            const float radius = b.radiusShare * height;
            if (q.z - radius > p.z - jointDepth) continue;  // the limb's front lies behind the joint's surface
            if (length(q - ray * dot(q, ray)) < radius) return true;
        }
    }
    return false;
}

}  // namespace

bool SkeletonFitter::bordersSomethingNearer(const DepthCells& cells, const Vec3& point, bool ofTheBodyToo) const {
    const int centre = cells.cellOf(point);
    if (centre < 0) return false;
    const int cx = centre % cells.width(), cy = centre / cells.width();
    const int reach = std::max(kBesideCells, static_cast<int>(kBesideMm / cells.cellSizeAt(point.z)));
    for (int y = std::max(0, cy - reach); y <= std::min(cells.height() - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(cells.width() - 1, cx + reach); ++x) {
            const int c = y * cells.width() + x;
            if ((ofTheBodyToo || !isMember_[c]) && cells.depth(c) != 0 && cells.depth(c) + kOccluderNearerMm < point.z)
                return true;
        }
    return false;
}

bool SkeletonFitter::nearWhereTheBodyLeavesTheImage(const DepthCells& cells, const Vec3& point, float height) const {
    const int cx = cells.cellOf(point) % cells.width();
    const int reach = static_cast<int>(kBeyondTheEdgeShare * height / cells.cellSizeAt(point.z)) + 1;
    for (int edge : {0, cells.width() - 1}) {
        if (std::abs(cx - edge) > reach) continue;
        for (int y = 0; y < cells.height(); ++y)
            if (isMember_[y * cells.width() + edge]) return true;
    }
    return false;
}

void SkeletonFitter::checkAgainstImage(const DepthCells& cells, float height, Skeleton& s) const {
    for (int j = 0; j < kJointCount; ++j) {
        JointEstimate& e = s[j];
        const int centre = cells.cellOf(e.position);
        if (centre < 0) {
            e.confidence = e.orientationConfidence = 0;
            continue;
        }
        if (nearWhereTheBodyLeavesTheImage(cells, e.position, height)) e.confidence = std::min(e.confidence, kInferred);
        const float radius = kJointDepthShare[j] * height;
        const float front = e.position.z - radius - kFrontMarginMm;
        const float back = e.position.z + kBackMarginMm;
        auto shows = [&](int c) { return isMember_[c] && cells.depth(c) >= front && cells.depth(c) <= back; };
        if (shows(centre)) {
            // Covered by a limb, or at the edge of something nearer that may hide it. A
            // hand is the end of its arm's visible part: beside a surface clearly nearer,
            // of the body's piece or not (a desk's top the piece took in, seated still),
            // the arm may carry on hidden behind it and the hand lie beyond.
            const bool hand = j == static_cast<int>(Joint::LeftHand) || j == static_cast<int>(Joint::RightHand);
            if (coveredByALimb(s, j, radius, height) || bordersSomethingNearer(cells, e.position, hand))
                e.confidence = std::min(e.confidence, kInferred);
            continue;
        }
        const int reach = std::clamp(static_cast<int>(radius / cells.cellSizeAt(e.position.z)), 1, kMaxWindowCells);
        const int cx = centre % cells.width(), cy = centre / cells.width();
        bool supported = false;
        for (int y = std::max(0, cy - reach); y <= std::min(cells.height() - 1, cy + reach) && !supported; ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(cells.width() - 1, cx + reach) && !supported; ++x) {
                const int c = y * cells.width() + x;
                supported = isMember_[c] && cells.depth(c) >= front - kNearbyMm && cells.depth(c) <= back + kNearbyMm;
            }
        // Near the body's surface but not on it (an elbow placed beside or behind the
        // arm), behind a nearer part of the body, or nearer than the sensor reads (a
        // fist held at it, placed on from its forearm): inferred at most. Else not seen.
        const uint16_t d = cells.depth(centre);
        const bool behindItsOwnBody = isMember_[centre] && d != 0 && d < front;
        const bool tooNearToRead = d == 0 && front < kNearestReadingMm;
        e.confidence = supported || behindItsOwnBody || tooNearToRead ? std::min(e.confidence, kInferred) : 0.0f;
        if (e.confidence == 0) e.orientationConfidence = 0;
    }
}

}  // namespace usertracker
