#include "BodySides.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr float kWalkingMmPerS = 350.0f;
constexpr float kWalkSmoothing = 0.08f;
constexpr float kFacingWalkRate = 0.25f, kFacingRestRate = 0.04f;  // per frame
constexpr float kBackwardsDot = -0.7f;  // a walk this far behind the way faced is a step back
constexpr int kFirstSightFrames = 15;   // a person walking within these frames of being found faces the walk
constexpr float kBackTurnedZ = 0.7f;    // facing this far away from the sensor: the back is turned
constexpr float kFrontalLeftX = 0.85f;  // facing within ~30 degrees of the sensor
// The spread (standard deviation) across the view of the trunk's surface, in shares of
// the height: about 0.047 square to the sensor, 0.016 from the side; above this, the
// trunk is turned less than about 45 degrees from square.
constexpr float kSquareTrunkSpread = 0.040f;
constexpr float kSideTrunkSpread = 0.032f;  // below this, the trunk is seen from the side
constexpr float kTurningSlope = 0.3f;  // a trunk turning towards the side slopes at least this much
constexpr float kSidesReversedDot = -0.5f;  // the left turned more than this since the last fit: reversed
constexpr float kSameLimbMm = 150.0f;    // a limb's end moves less than this between frames
constexpr float kSwapMarginMm = 100.0f;  // continuity decides the sides when this much clearer
constexpr float kJumpMm = 300.0f;        // farther than this from last frame's end: another limb
constexpr float kMiddleShare = 0.05f;    // of the height: an end this near the torso's middle has no side by position

// Feet, in shares of the height. Toes pointing at the sensor reach about 0.056 in front
// of the shin's surface and rise to about 0.04 above the floor; a heel seen from behind
// reaches about 0.016. Probes at toe height, in front of the heel's reach, tell them apart.
constexpr float kToeProbeReach[] = {0.035f, 0.043f, 0.05f};
constexpr float kToeProbeHeight[] = {0.015f, 0.025f};
constexpr float kHeelReachShare = 0.016f;
constexpr int kProbeVerdict = 4;         // of the six probes agreeing give a foot's verdict
constexpr float kOccluderShare = 0.06f;  // a reading this much nearer: something in front of the foot
// The sensor's depth step at depth z is z * z * this (an eighth of a pixel of disparity
// over a 75 mm baseline at a 580 px focal length). A probe tells toes from none only where
// the two readings differ by more than one and a half steps.
constexpr float kDepthStepPerSquareMm = 2.9e-6f;
constexpr float kResolvedSteps = 1.5f;
constexpr float kFeetApartShare = 0.06f;  // feet side by side: this far apart across the view,
constexpr float kFeetAcrossRatio = 1.5f;  // and more across than in depth
constexpr float kFrontalSlope = 0.5f;     // the trunk's surface within ~25 degrees of square to the sensor
constexpr float kFeetVoteFade = 0.95f;    // per frame: the feet's verdicts of the last second or so count
// Toes seen, or both feet without toes, in about four frames more than not turn the facing.
constexpr float kTurnTowardsVotes = 3.5f, kTurnAwayVotes = 3.5f;

JointEstimate& at(Skeleton& s, Joint j) { return s[static_cast<int>(j)]; }
const JointEstimate& at(const Skeleton& s, Joint j) { return s[static_cast<int>(j)]; }

enum class ToeView { Unknown, Toes, NoToes };

// Probes where a toe pointing at the sensor would be seen, in front of the shin's surface
// along `forward` (square to the trunk, on the sensor's side). With a toe there, the
// probe's ray ends at it; without, it passes on to the heel or to the floor, whichever
// comes first.
ToeView toesSeen(const DepthCells& cells, const Plane& floor, const Vec3& shin, const Vec3& forward, float height) {
    const float step = kDepthStepPerSquareMm * shin.z * shin.z;
    const Vec3& up = floor.normal;
    int hits = 0, misses = 0;
    for (float reach : kToeProbeReach)
        for (float rise : kToeProbeHeight) {
            Vec3 probe = shin + forward * (reach * height);
            probe = probe + up * (rise * height - floor.height(probe));
            const Vec3 ray = normalized(probe, {0, 0, 1});
            const float descent = -dot(ray, up), recession = -dot(ray, forward);  // per mm along the ray
            if (descent <= 0 || recession <= 0) continue;
            const float toFloor = rise * height / descent;
            const float toHeel = (reach - kHeelReachShare) * height / recession;
            const float empty = std::min(toFloor, toHeel);  // how far beyond the probe the ray ends without a toe
            if (empty < kResolvedSteps * step) continue;
            const int cell = cells.cellOf(probe);
            if (cell < 0 || cells.depth(cell) == 0) continue;
            const float beyond = length(cells.point(cell)) - length(probe);
            if (beyond < -kOccluderShare * height) continue;
            if (beyond > 0.5f * empty) ++misses;
            else ++hits;
        }
    if (hits >= kProbeVerdict) return ToeView::Toes;
    if (misses >= kProbeVerdict) return ToeView::NoToes;
    return ToeView::Unknown;
}

}  // namespace

// Seen from the side the shins stand one behind the other, or the trunk's surface
// slopes away: then toes point across the view and say nothing here.
FeetEvidence feetEvidence(const DepthCells& cells, const Plane& floor, const Vec3 shins[2], float height,
                          float trunkSlope) {
    FeetEvidence e;
    const Vec3 apart = shins[0] - shins[1];
    if (std::fabs(apart.x) < kFeetApartShare * height || std::fabs(apart.x) < kFeetAcrossRatio * std::fabs(apart.z) ||
        std::fabs(trunkSlope) > kFrontalSlope)
        return e;
    // Toes and heels lie square to the trunk's surface (z = slope * x + b).
    const Vec3 square{trunkSlope, 0, -1};
    const Vec3 forward = normalized(square - floor.normal * dot(square, floor.normal), {0, 0, -1});
    for (int k = 0; k < 2; ++k) {
        const ToeView v = toesSeen(cells, floor, shins[k], forward, height);
        e.toes += v == ToeView::Toes;
        e.noToes += v == ToeView::NoToes;
    }
    return e;
}

bool Facing::turnedThroughSide(const TrunkView& trunk, bool walking) {
    if (walking || !trunk.seen) {
        leftSlope_ = 0;
        square_ = true;
        return false;
    }
    const bool square = trunk.spread > kSquareTrunkSpread;
    bool turned = false;
    if (square_ && !square) {
        leftSlope_ = squareSlope_;
        narrowest_ = trunk.spread;
    }
    narrowest_ = std::min(narrowest_, trunk.spread);
    if (!square_ && square) {
        turned = std::fabs(leftSlope_) > kTurningSlope && std::fabs(trunk.slope) > kTurningSlope &&
                 leftSlope_ * trunk.slope < 0 && narrowest_ < kSideTrunkSpread;
        leftSlope_ = 0;
    }
    if (square) squareSlope_ = trunk.slope;
    square_ = square;
    return turned;
}

// Standing with the back turned, the facing holds until the feet or the trunk show a
// turn. A walk straight against the way faced is stepping back (away from the screen,
// still facing it): the facing holds too. Found walking, a person faces the walk whichever way it
// goes (walking in away from the sensor: the back turned). The walk is the centre of
// mass's motion over about half a second: a limb joining or leaving the body's pieces
// moves it for a frame only.
// Standing, the feet turn the facing round once they clearly and steadily say so; the
// first frames' guess (towards the sensor) is so corrected within a few frames.
void Facing::update(const Vec3& velocityPerFrame, float dtSeconds, const FeetEvidence& feet, const TrunkView& trunk) {
    walk_ = lerp(walk_, Vec3{velocityPerFrame.x, 0, velocityPerFrame.z}, kWalkSmoothing);
    const float speed = length(walk_) / std::max(dtSeconds, 1e-3f);
    const bool walking = speed > kWalkingMmPerS;
    const Vec3 walkDirection = walking ? walk_ * (1.0f / length(walk_)) : Vec3{0, 0, -1};
    const bool firstSight = frames_ < kFirstSightFrames;
    frames_ = walking ? kFirstSightFrames : frames_ + 1;
    const int vote = feet.toes > 0 && feet.noToes == 0 ? 1 : feet.noToes == 2 ? -1 : 0;
    feetVotes_ = walking ? 0.0f : kFeetVoteFade * feetVotes_ + static_cast<float>(vote);
    const bool turned = turnedThroughSide(trunk, walking);
    if (walking && firstSight) {
        direction_ = walkDirection;
        return;
    }
    if (turned) {
        direction_ = direction_ * -1.0f;
        feetVotes_ = 0;
        return;
    }
    const bool away = direction_.z > 0;
    if (away ? feetVotes_ > kTurnTowardsVotes : feetVotes_ < -kTurnAwayVotes) {
        direction_ = direction_ * -1.0f;
        feetVotes_ = 0;
        return;
    }
    if (walking && dot(walkDirection, direction_) < kBackwardsDot) return;
    if (!walking && direction_.z > kBackTurnedZ) return;
    const Vec3 target = walking ? walkDirection : Vec3{0, 0, -1};
    const float rate = walking ? kFacingWalkRate : kFacingRestRate;
    direction_ = normalized(lerp(direction_, target, rate), {0, 0, -1});
}

// Facing the sensor, the trunk's surface gives the turn precisely; turned further
// (walking across), the surface seen is the side and the direction faced decides. A
// trunk seen about as wide as from the front is square to the sensor whatever the walk
// says (turning while walking): it faces the sensor then, unless the back is turned.
Vec3 torsoLeft(const Vec3& facing, const Vec3& up, float trunkSlope, float trunkSpread) {
    const Vec3 facingLeft = normalized(cross(facing, up), {1, 0, 0});
    const bool square = trunkSpread > kSquareTrunkSpread && facingLeft.x >= -kFrontalLeftX;
    const Vec3 left =
        facingLeft.x > kFrontalLeftX || square ? normalized(Vec3{1, 0, trunkSlope}, {1, 0, 0}) : facingLeft;
    return normalized(left - up * dot(left, up), {1, 0, 0});
}

void renameIfReversed(Skeleton& previous, const Vec3& left) {
    const JointEstimate& lastTorso = at(previous, Joint::Torso);
    const auto& o = lastTorso.orientation;
    if (lastTorso.orientationConfidence > 0 && dot(Vec3{o[0], o[3], o[6]}, left) < kSidesReversedDot)
        swapSides(previous);
}

void swapSides(Skeleton& s) {
    const Joint pairs[][2] = {{Joint::LeftShoulder, Joint::RightShoulder}, {Joint::LeftElbow, Joint::RightElbow},
                              {Joint::LeftHand, Joint::RightHand},         {Joint::LeftHip, Joint::RightHip},
                              {Joint::LeftKnee, Joint::RightKnee},         {Joint::LeftFoot, Joint::RightFoot}};
    for (const auto& pair : pairs) std::swap(at(s, pair[0]), at(s, pair[1]));
}

// A limb's end moves little between frames, so a pair that clearly follows last
// frame's ends keeps their sides; otherwise by position across the torso. One limb
// alone near the middle (an arm pointing at the sensor) belongs to the nearer of the
// two roots. An end that jumped to the other side of the body, far from where this
// side's end was, is another part of the body (an elbow): not this limb.
void nameSides(const Vec3* ends, const int candidates[2], const LimbPair& pair, const TorsoFrame& torso,
               const Skeleton& previous, int out[2]) {
    out[0] = out[1] = -1;
    const float middle = kMiddleShare * torso.height;
    auto side = [&](int e) { return dot(ends[e] - torso.centre, torso.left); };
    const JointEstimate& lastLeft = at(previous, pair.leftEnd);
    const JointEstimate& lastRight = at(previous, pair.rightEnd);
    const bool lastKnown = lastLeft.confidence > 0 && lastRight.confidence > 0;
    auto fromLast = [&](int e, const JointEstimate& last) { return distance(ends[e], last.position); };
    const int a = candidates[0], b = candidates[1];
    if (a >= 0 && b >= 0) {
        bool firstIsLeft = side(a) > side(b);
        if (lastKnown) {
            const float kept = fromLast(a, lastLeft) + fromLast(b, lastRight);
            const float swapped = fromLast(a, lastRight) + fromLast(b, lastLeft);
            if (std::fabs(kept - swapped) > kSwapMarginMm) firstIsLeft = kept < swapped;
        }
        out[0] = firstIsLeft ? a : b;
        out[1] = firstIsLeft ? b : a;
    } else if (a >= 0) {
        bool isLeft = side(a) > 0;
        if (std::fabs(side(a)) < middle) {
            const Vec3& p = ends[a];
            isLeft = distance(p, pair.leftRoot) < distance(p, pair.rightRoot);
            // Unless last frame measured one of these limbs right here: it is still that one.
            const float toLeft = lastLeft.confidence >= 1 ? distance(p, lastLeft.position) : 1e9f;
            const float toRight = lastRight.confidence >= 1 ? distance(p, lastRight.position) : 1e9f;
            if (std::min(toLeft, toRight) < kSameLimbMm) isLeft = toLeft < toRight;
        }
        out[isLeft ? 0 : 1] = a;
    }
    if (!lastKnown) return;
    for (int k = 0; k < 2; ++k) {
        const int e = out[k];
        const float sign = k == 0 ? 1.0f : -1.0f;
        if (e >= 0 && sign * side(e) < -middle && fromLast(e, k == 0 ? lastLeft : lastRight) > kJumpMm) out[k] = -1;
    }
}

}  // namespace usertracker
