#include "SkeletonFit.h"

#include <algorithm>
#include <cmath>

#include "BodySides.h"
#include "LimbLine.h"
#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kMinNodes = 30;
constexpr int kMaxExtremities = 8;
constexpr int kMaxRounds = 14;
constexpr int kUpperRounds = 3;  // rounds that look above the trunk's middle first, when the head was crowded out
constexpr float kHeadAboveSeedShare = 0.12f;  // of the height: a head at least this above the trunk's middle
constexpr float kMinExtremityShare = 0.12f;   // of the height: shorter bumps are not limbs
constexpr float kTorsoRadiusShare = 0.17f;    // geodesic reach of the torso from its seed
constexpr float kTrunkHalfWidthShare = 0.085f;
constexpr float kInFrontOfTrunkMm = 120.0f;
constexpr float kHeadRegionShare = 0.12f;
constexpr int kTopRows = 3;
constexpr int kTopNodeRows = 2;  // the body graph's rows over those cells (2x2 cells a node)
constexpr float kCutTrunkShare = 0.4f;  // the image edge this near the trunk's middle cuts it
constexpr float kHeadMaxLateralShare = 0.16f;
constexpr float kHeadMaxReachShare = 0.55f;  // geodesic reach of the head from the trunk
// The head's widest outline at least this, between its outermost nodes: a raised
// forearm or fist shows less; a head half behind an occluder's edge still about 100.
constexpr float kMinHeadWidthMm = 70.0f;
constexpr float kFootMaxHeightShare = 0.35f;
constexpr float kFootBelowHipShare = 0.2f;  // a foot lies at least this far below the hips, even seated
constexpr float kTipRadiusShare = 0.05f;      // a hand or foot: this far around its tip
constexpr float kStepMm = 60.0f;              // a depth step ends a limb's path
constexpr int kFootEdgeMargin = 1;  // grid steps: a leg's end this near the image's bottom goes on below it
constexpr float kSoleShare = 0.08f;  // of the height: a foot's lowest point at most this above the floor
// An arm's readings that end this near the sensor's near limit may stop short of the hand.
constexpr float kNearLimitMarginMm = 50.0f;
constexpr float kArmReachedShare = 0.9f;  // of the arm's length from the shoulder: the hand
constexpr float kHandReachShare = 1.1f;   // of the arm's length: the farthest a hand lies from its shoulder
// An end this far (of the height) behind the trunk's surface, as the sensor looks and
// as the body faces, is no hand the sensor sees (the back hides hands behind it): it is
// what the body leans on, a chair's back or arms.
constexpr float kHandBehindTrunkShare = 0.12f;
// Joints lie behind the visible surface, by a share of the height.
constexpr float kHeadDepthShare = 0.042f;
constexpr float kTorsoDepthShare = 0.05f;
constexpr float kHandDepthShare = 0.012f;
constexpr float kFootDepthShare = 0.035f;  // the ankle is well behind the toes
constexpr float kShinDepthShare = 0.028f;
constexpr float kTipSmoothingShare = 0.02f;
constexpr float kEndOnRadiusShare = 0.08f;
constexpr float kLimbDepthShare = 0.03f;
constexpr float kStraightShare = 0.93f;
constexpr float kOnSurfaceMm = 80.0f;
constexpr int kOccluderGapMm = 150;  // this much nearer below the body: something in front of it
constexpr int kShadowCells = 8;  // the band without readings an occluder's edge casts, at most
constexpr float kLowerOutlineMm = 100.0f;  // the outline this near the body's lowest point

JointEstimate& at(Skeleton& s, Joint j) { return s[static_cast<int>(j)]; }
const JointEstimate& at(const Skeleton& s, Joint j) { return s[static_cast<int>(j)]; }

void set(Skeleton& s, Joint j, const Vec3& p, float confidence) {
    JointEstimate& e = at(s, j);
    e.position = p;
    e.confidence = confidence;
    e.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    e.orientationConfidence = 0;
}

// Moves a surface point away from the sensor along its viewing ray.
Vec3 behind(const Vec3& p, float mm) { return p + normalized(p, {0, 0, 1}) * mm; }

// Elbow or knee from the two segment lengths, bending towards `bend` when the limb is not straight.
Vec3 solveMiddle(const Vec3& root, const Vec3& end, float first, float second, const Vec3& bend) {
    const Vec3 axis = end - root;
    const float d = length(axis);
    if (d < 1e-3f) return root + normalized(bend, {0, -1, 0}) * first;
    const Vec3 dir = axis * (1.0f / d);
    // Nearly straight: the bend's direction is too uncertain to follow.
    if (d >= kStraightShare * (first + second)) return root + dir * (first * d / (first + second));
    const float along = (first * first - second * second + d * d) / (2 * d);
    const float radius = std::sqrt(std::max(first * first - along * along, 0.0f));
    const Vec3 perpendicular = normalized(bend - dir * dot(bend, dir), {0, 0, -1});
    return root + dir * along + perpendicular * radius;
}

// A hand is an arm's length away from both shoulders' region; nearer bumps are shoulders or elbows.
bool isHandReach(const Vec3& tip, const Skeleton& s, const BodyMeasures& body) {
    const float reach = 0.4f * (body.upperArm + body.forearm);
    return distance(tip, at(s, Joint::LeftShoulder).position) > reach &&
           distance(tip, at(s, Joint::RightShoulder).position) > reach;
}

float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return distance(p, a + ab * t);
}

// A point on the arm that ends in `hand` (pieces of a forearm seen end-on).
bool onArmOf(const Vec3& p, const Vec3& hand, const Skeleton& s, float height) {
    const Vec3& l = at(s, Joint::LeftShoulder).position;
    const Vec3& r = at(s, Joint::RightShoulder).position;
    const Vec3& shoulder = distance(hand, l) < distance(hand, r) ? l : r;
    return distanceToSegment(p, shoulder, hand) < 0.07f * height;
}

// Within the trunk's width and at its depth (the trunk's surface centre given).
bool onTrunk(const Vec3& p, const Vec3& trunkSurface, const Vec3& left, float height) {
    const Vec3 d = p - trunkSurface;
    return std::fabs(dot(d, left)) < kTrunkHalfWidthShare * height && std::fabs(d.z) < kOnSurfaceMm;
}

}  // namespace

SkeletonFitter::SkeletonFitter(const DepthCells& cells)
    : graph_(cells),
      fromSeed_(graph_.capacity()),
      fromTips_(graph_.capacity()),
      parent_(graph_.capacity()),
      heights_(graph_.capacity()),
      isMember_(static_cast<size_t>(cells.count())),
      piece_(static_cast<size_t>(cells.count())) {}

float SkeletonFitter::heightOf(const Vec3& p) const {
    return floorKnown_ ? floorPlane_.height(p) : p.y - floorOffset_;
}

bool SkeletonFitter::hiddenBelow(const DepthCells& cells, const int* members, int count) const {
    float lowest = 1e30f;
    for (int k = 0; k < count; ++k) lowest = std::min(lowest, cells.point(members[k]).y);
    int hidden = 0, free = 0;
    for (int k = 0; k < count; ++k) {
        if (cells.point(members[k]).y > lowest + kLowerOutlineMm) continue;
        // The first reading under the outline; an occluder's edge casts a band of none.
        int below = members[k] + cells.width();
        if (below >= cells.count() || isMember_[below]) continue;
        for (int step = 0; step < kShadowCells && below < cells.count() && cells.depth(below) == 0; ++step)
            below += cells.width();
        if (below >= cells.count() || cells.depth(below) == 0 || isMember_[below]) continue;
        ++(cells.depth(below) + kOccluderGapMm < cells.depth(members[k]) ? hidden : free);
    }
    return hidden > free;
}

int SkeletonFitter::nearestNode(const Vec3& target) const {
    int best = -1;
    float bestScore = 1e30f;
    for (int k = 0; k < graph_.nodeCount(); ++k) {
        const Vec3 d = graph_.point(k) - target;
        const float score = d.x * d.x + d.y * d.y + 0.25f * d.z * d.z;
        if (score < bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

Vec3 SkeletonFitter::centroidNear(const Vec3& tip, float radiusMm) const {
    Vec3 sum;
    int n = 0;
    const float r2 = radiusMm * radiusMm;
    for (int k = 0; k < graph_.nodeCount(); ++k) {
        const Vec3 d = graph_.point(k) - tip;
        if (dot(d, d) > r2) continue;
        sum = sum + graph_.point(k);
        ++n;
    }
    return n > 0 ? sum * (1.0f / n) : tip;
}

bool SkeletonFitter::shinSurfaceAbove(const Extremity& foot, float H, Vec3& surface) const {
    const float low = foot.height + 0.05f * H, high = foot.height + 0.12f * H;
    Vec3 sum;
    int n = 0;
    for (int k = 0; k < graph_.nodeCount(); ++k) {
        if (heights_[k] < low || heights_[k] > high) continue;
        const Vec3& p = graph_.point(k);
        if (std::fabs(p.x - foot.point.x) > 0.05f * H || std::fabs(p.z - foot.point.z) > 0.15f * H) continue;
        sum = sum + p;
        ++n;
    }
    if (n > 0) surface = sum * (1.0f / n);
    return n > 0;
}

Vec3 SkeletonFitter::ankleAbove(const Extremity& foot, const BodyMeasures& body) const {
    // The shin just above the foot, behind its surface, at ankle height above the sole.
    const float H = body.height;
    Vec3 surface;
    const Vec3 shin = shinSurfaceAbove(foot, H, surface)
                          ? behind(surface, kShinDepthShare * H)
                          : behind(centroidNear(foot.point, kTipRadiusShare * H), kFootDepthShare * H);
    // A foot on the floor lost its sole to the floor's tolerance: the sole is the floor then.
    const float sole = foot.height > floorToleranceMm(foot.point.z) + 20.0f ? foot.height : 0.0f;
    return shin + floorUp_ * ((sole + body.ankleHeight) - heightOf(shin));
}

int SkeletonFitter::nearestInDepth(const Vec3& around, float radiusMm) const {
    int best = -1;
    float bestZ = 1e30f;
    const float r2 = radiusMm * radiusMm;
    for (int k = 0; k < graph_.nodeCount(); ++k) {
        const Vec3 d = graph_.point(k) - around;
        if (dot(d, d) > r2 || graph_.point(k).z >= bestZ) continue;
        bestZ = graph_.point(k).z;
        best = k;
    }
    return best;
}

bool SkeletonFitter::isLocalMaximum(int node, float radiusMm) const {
    const Vec3& p = graph_.point(node);
    const uint32_t limit = fromSeed_[node] + static_cast<uint32_t>(10 * BodyGraph::kUnitsPerMm);
    const float r2 = radiusMm * radiusMm;
    for (int k = 0; k < graph_.nodeCount(); ++k) {
        if (fromSeed_[k] <= limit || fromSeed_[k] == BodyGraph::kUnreached) continue;
        const Vec3 d = graph_.point(k) - p;
        if (dot(d, d) < r2) return false;
    }
    return true;
}

int SkeletonFitter::nodeAlongPath(int start, const Vec3& from, float lengthMm) const {
    int node = start;
    while (node >= 0) {
        if (distance(graph_.point(node), from) >= lengthMm) return node;
        const int next = parent_[node];
        if (next >= 0 && std::fabs(graph_.point(next).z - graph_.point(node).z) > kStepMm) return -1;
        node = next;
    }
    return -1;
}

void SkeletonFitter::fit(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
                         const BodyMeasures& body, const Vec3& facing, const BodyFit* previousFit, BodyFit& out) {
    facing_ = facing;
    // out may be the previous fit itself.
    const bool continuing = previousFit != nullptr && previousFit->valid;
    previous_ = continuing ? previousFit->skeleton : Skeleton{};
    out.valid = false;
    out.view = BodyView{};
    out.feet = FeetEvidence{};
    out.trunk = TrunkView{};
    graph_.build(cells, members, count);
    if (graph_.nodeCount() < kMinNodes) return;
    for (int k = 0; k < count; ++k) isMember_[members[k]] = 1;
    attached_ = 0;
    fitMarked(cells, members, count, floor, body, continuing, out);
    for (int k = 0; k < count; ++k) isMember_[members[k]] = 0;
    for (int k = 0; k < attached_; ++k) isMember_[piece_[k]] = 0;
}

void SkeletonFitter::fitMarked(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
                               const BodyMeasures& body, bool continuing, BodyFit& out) {
    const int n = graph_.nodeCount();

    floorKnown_ = floor.known();
    floorPlane_ = floor.plane();
    floorOffset_ = 0;
    if (!floorKnown_) {
        float lowest = 1e30f;
        for (int k = 0; k < n; ++k) lowest = std::min(lowest, graph_.point(k).y);
        floorOffset_ = lowest;
    }
    floorUp_ = floorKnown_ ? floorPlane_.normal : Vec3{0, 1, 0};

    // What of the body the image shows.
    BodyView& view = out.view;
    view.top = -1e30f;
    view.bottom = 1e30f;
    Vec3 mean;
    for (int k = 0; k < n; ++k) {
        heights_[k] = heightOf(graph_.point(k));
        view.top = std::max(view.top, heights_[k]);
        view.highest = view.top;
        view.bottom = std::min(view.bottom, heights_[k]);
        mean = mean + graph_.point(k);
    }
    mean = mean * (1.0f / n);
    view.hiddenBelow = hiddenBelow(cells, members, count);
    view.floorKnown = floorKnown_;

    // Seeded in last frame's torso; when that fails (the body moved away from it),
    // in the middle of the body.
    const BodyView view0 = out.view;
    if (continuing && solve(cells, members, count, body, nearestNode(at(previous_, Joint::Torso).position), out))
        return;
    out.view = view0;
    solve(cells, members, count, body, nearestNode(mean), out);
}

FeetEvidence SkeletonFitter::standingFeet(const DepthCells& cells, const int feet[2], float height,
                                          float trunkSlope) const {
    Vec3 shins[2];
    for (int k = 0; k < 2; ++k) {
        if (!floorKnown_ || feet[k] < 0) return FeetEvidence{};
        const Extremity& x = extremities_[feet[k]];
        if (x.height > kSoleShare * height || !shinSurfaceAbove(x, height, shins[k])) return FeetEvidence{};
    }
    return feetEvidence(cells, floorPlane_, shins, height, trunkSlope);
}

// Extremities: repeatedly the node farthest from the seed and every extremity so far.
// Only a local maximum of the distance from the seed is a limb's end; other far nodes
// (the side of a knee) are marked as sources too, so they come up once. The first
// upperRounds look no lower than lowest.
int SkeletonFitter::findExtremities(int n, uint32_t minExtremity, float H, float lowest, int upperRounds) {
    std::copy(fromSeed_.begin(), fromSeed_.begin() + n, fromTips_.begin());
    int count = 0;
    for (int round = 0; round < upperRounds + kMaxRounds && count < kMaxExtremities; ++round) {
        const float floorOfRound = round < upperRounds ? lowest : -1e30f;
        int far = -1;
        uint32_t farDistance = minExtremity;
        for (int k = 0; k < n; ++k)
            if (fromTips_[k] != BodyGraph::kUnreached && fromTips_[k] > farDistance && heights_[k] >= floorOfRound) {
                farDistance = fromTips_[k];
                far = k;
            }
        if (far < 0) break;
        if (isLocalMaximum(far, kTipRadiusShare * H))
            extremities_[count++] = {far, graph_.point(far), heights_[far], fromSeed_[far] / BodyGraph::kUnitsPerMm};
        graph_.distances(&far, 1, true, fromTips_, nullptr);
    }
    return count;
}

// The head's top rows cut by the image: its part above the image when its top lies on
// the image's top rows, 0 below them, -1 when cut there more than its crown's round
// shape tells.
float SkeletonFitter::crownAbove(int node) const {
    return graph_.gridY(node) < kTopNodeRows ? crownAboveImage(graph_, heights_.data(), node) : 0.0f;
}

// Head: a high extremity near the vertical through the torso, or -1.
int SkeletonFitter::pickHead(int seed, float H, float lowest, int count) const {
    const Vec3 seedPoint = graph_.point(seed);
    int head = -1;
    float headScore = 1e30f;
    for (int e = 0; e < count; ++e) {
        const Extremity& x = extremities_[e];
        const float lateral = std::hypot(x.point.x - seedPoint.x, x.point.z - seedPoint.z);
        if (x.height < lowest || lateral > kHeadMaxLateralShare * H + 100.0f) continue;
        if (x.geodesicMm > kHeadMaxReachShare * H) continue;  // a hand held up beside the head
        // The body goes on beyond the image, unless only the head's crown grazes its top.
        if (graph_.atImageEdge(x.node) && crownAbove(x.node) < 0) continue;
        // A raised fist or forearm is narrower than any head.
        if (findShoulderLine(graph_, heights_.data(), x.node).headWidth < kMinHeadWidthMm) continue;
        const float score = lateral - x.height;  // the highest near the trunk's vertical
        if (score < headScore) {
            headScore = score;
            head = e;
        }
    }
    return head;
}

bool SkeletonFitter::solve(const DepthCells& cells, const int* members, int count, const BodyMeasures& body,
                           int seed, BodyFit& out) {
    const int n = graph_.nodeCount();
    const Vec3 up = floorUp_;
    BodyView& view = out.view;
    graph_.distances(&seed, 1, false, fromSeed_, &parent_);
    graph_.reachIslands(fromSeed_, &parent_);
    const float H = body.height;
    const uint32_t minExtremity = static_cast<uint32_t>(kMinExtremityShare * H * BodyGraph::kUnitsPerMm);

    // The head among the extremities. When the ends below the trunk (a seat's legs or
    // base) fill every slot before the head comes up, the search is made again looking
    // above the trunk's middle first. The head it finds, when it is the body's top, takes
    // the last end's slot; the other ends stay those of the first search.
    const float aboveTrunk = heights_[seed] + kHeadAboveSeedShare * H;
    const int extremityCount = findExtremities(n, minExtremity, H, aboveTrunk, 0);
    int head = pickHead(seed, H, aboveTrunk, extremityCount);
    if (head < 0 && extremityCount == kMaxExtremities) {
        const std::array<Extremity, kMaxExtremities> first = extremities_;
        const int found = pickHead(seed, H, aboveTrunk, findExtremities(n, minExtremity, H, aboveTrunk, kUpperRounds));
        const Extremity upper = found >= 0 ? extremities_[found] : Extremity{};
        extremities_ = first;
        if (found >= 0 && upper.height > view.top - kTipRadiusShare * H) {
            head = kMaxExtremities - 1;
            extremities_[head] = upper;
        }
    }
    const Vec3 seedPoint = graph_.point(seed);
    const float seedHeight = heights_[seed];
    float headTop;
    const float crown = head >= 0 ? crownAbove(extremities_[head].node) : 0.0f;
    const bool crownGrazesTop = head >= 0 && crown >= 0 && graph_.gridY(extremities_[head].node) < kTopNodeRows;
    if (head >= 0) {
        headTop = extremities_[head].height + std::max(crown, 0.0f);
        view.headFound = true;
        const ShoulderLine line = findShoulderLine(graph_, heights_.data(), extremities_[head].node);
        view.shoulderDrop = line.found ? line.drop + std::max(crown, 0.0f) : 0;
    } else {
        headTop = -1e30f;  // the highest point near the torso's vertical
        for (int k = 0; k < n; ++k) {
            const Vec3& p = graph_.point(k);
            if (std::fabs(p.x - seedPoint.x) < 0.1f * H) headTop = std::max(headTop, heights_[k]);
        }
    }
    view.top = headTop;
    // Cut at the top: the image's first rows (the very first may hold no readings)
    // cross the body near the head's vertical, more than a grazing crown.
    const Vec3 headColumn = head >= 0 ? extremities_[head].point : seedPoint;
    for (int k = 0; k < count && !view.cutAtTop && !crownGrazesTop; ++k) {
        if (members[k] >= kTopRows * cells.width()) break;  // members are in image order: top rows first
        view.cutAtTop = std::fabs(cells.point(members[k]).x - headColumn.x) < 0.1f * H;
    }
    const float top = headTop;
    const float shoulderHeight = top - body.neckDrop, hipHeight = top - body.hipDrop;
    if (seedHeight < hipHeight - 0.1f * H || seedHeight > shoulderHeight + 0.05f * H) return false;  // not in the trunk

    Vec3 torsoSurface;
    double sx = 0, sz = 0, sxx = 0, sxz = 0;
    int torsoNodes = 0;
    const uint32_t torsoReach = static_cast<uint32_t>(kTorsoRadiusShare * H * BodyGraph::kUnitsPerMm);
    // Arms beside the body are left out: only a trunk's width around the head's vertical.
    const float axisX = head >= 0 ? extremities_[head].point.x : seedPoint.x;
    const float halfTrunk = kTrunkHalfWidthShare * H;
    for (int k = 0; k < count && !view.cutAtSide; ++k) {
        const int cx = members[k] % cells.width();
        view.cutAtSide = (cx == 0 || cx == cells.width() - 1) && std::fabs(cells.point(members[k]).x - axisX) < kCutTrunkShare * halfTrunk;
    }
    for (int k = 0; k < n; ++k) {
        if (fromSeed_[k] > torsoReach || heights_[k] > shoulderHeight || heights_[k] < hipHeight) continue;
        const Vec3& p = graph_.point(k);
        if (std::fabs(p.x - axisX) > halfTrunk) continue;
        if (p.z < seedPoint.z - kInFrontOfTrunkMm) continue;  // an arm held in front
        torsoSurface = torsoSurface + p;
        sx += p.x;
        sz += p.z;
        sxx += static_cast<double>(p.x) * p.x;
        sxz += static_cast<double>(p.x) * p.z;
        ++torsoNodes;
    }
    if (torsoNodes < 10) return false;
    torsoSurface = torsoSurface * (1.0f / torsoNodes);
    // The torso's left direction from the slope of its surface in depth (z = a x + b).
    const double varX = sxx / torsoNodes - (sx / torsoNodes) * (sx / torsoNodes);
    const double covXZ = sxz / torsoNodes - (sx / torsoNodes) * (sz / torsoNodes);
    const float slope = varX > 1.0 ? static_cast<float>(std::clamp(covXZ / varX, -1.5, 1.5)) : 0.0f;
    const float spread = static_cast<float>(std::sqrt(std::max(varX, 0.0))) / H;
    out.trunk = {slope, spread, true};
    const Vec3 left = torsoLeft(facing_, up, slope, spread);
    renameIfReversed(previous_, left);

    Skeleton& s = out.skeleton;
    const Vec3 torsoBase = behind(torsoSurface, kTorsoDepthShare * H);
    // Points of the torso frame: at a height above the floor, sideways along `left`.
    auto onTorso = [&](float height, float side) {
        return torsoBase + up * (height - heightOf(torsoBase)) + left * side;
    };
    const Vec3 torso = onTorso(top - body.torsoDrop, 0);
    set(s, Joint::Torso, torso, 1);
    const Vec3 zAxis = cross(left, up);
    at(s, Joint::Torso).orientation = {left.x, up.x, zAxis.x, left.y, up.y, zAxis.y, left.z, up.z, zAxis.z};
    at(s, Joint::Torso).orientationConfidence = 1;

    if (head >= 0) {
        const Vec3 surface = centroidNear(extremities_[head].point, 0.09f * H);
        Vec3 h = behind(surface, kHeadDepthShare * H);
        h = h + up * ((top - body.headCentreDrop) - heightOf(h));
        set(s, Joint::Head, h, 1);
    } else {
        set(s, Joint::Head, onTorso(top - body.headCentreDrop, 0), 0.5f);
    }
    // The neck joint lies under the chin, out of the sensor's sight from nearly
    // everywhere: placed from the head and shoulders, it is inferred.
    set(s, Joint::Neck, onTorso(top - body.neckDrop, 0), 0.5f);
    const float shoulderY = top - body.neckDrop - 0.005f * H;
    set(s, Joint::LeftShoulder, onTorso(shoulderY, body.shoulderHalfWidth), 1);
    set(s, Joint::RightShoulder, onTorso(shoulderY, -body.shoulderHalfWidth), 1);
    const float hipConfidence = view.bottom < hipHeight ? 1.0f : 0.5f;
    set(s, Joint::LeftHip, onTorso(hipHeight, body.hipHalfWidth), hipConfidence);
    set(s, Joint::RightHip, onTorso(hipHeight, -body.hipHalfWidth), hipConfidence);

    // Hands and feet from the remaining extremities.
    const Vec3 forward = cross(up, left);  // the way the person faces
    // Behind the trunk both as the sensor looks and as the body faces.
    auto behindTrunk = [&](const Vec3& p) {
        return std::min(p.z - torsoSurface.z, -dot(p - torsoSurface, forward)) > kHandBehindTrunkShare * H;
    };
    int feet[2] = {-1, -1}, hands[2] = {-1, -1};
    for (int e = 0; e < extremityCount; ++e) {
        if (e == head) continue;
        const Extremity& x = extremities_[e];
        // An end on the image's bottom border is no foot unless it stands on the floor:
        // the leg goes on below the image.
        if (x.height < kFootMaxHeightShare * H && x.height < hipHeight - kFootBelowHipShare * H) {
            const bool onFloor = floorKnown_ && x.height < kSoleShare * H;
            if (!onFloor && graph_.gridY(x.node) >= graph_.gridHeight() - 1 - kFootEdgeMargin) continue;
            if (feet[0] < 0 || x.height < extremities_[feet[0]].height) {
                feet[1] = feet[0];
                feet[0] = e;
            } else if (feet[1] < 0 || x.height < extremities_[feet[1]].height) {
                feet[1] = e;
            }
        } else if (isHandReach(x.point, s, body) && !behindTrunk(x.point) &&
                   distance(x.point, at(s, Joint::Head).position) >= kHeadRegionShare * H) {
            if (hands[0] < 0) hands[0] = e;
            else if (hands[1] < 0 && !onArmOf(x.point, extremities_[hands[0]].point, s, H)) hands[1] = e;
        }
    }
    int handSide[2], footSide[2];
    std::array<Vec3, kMaxExtremities> ends;
    for (int e = 0; e < extremityCount; ++e) ends[e] = extremities_[e].point;
    const TorsoFrame frame{torso, left, H};
    nameSides(ends.data(), hands,
              {Joint::LeftHand, Joint::RightHand, at(s, Joint::LeftShoulder).position,
               at(s, Joint::RightShoulder).position},
              frame, previous_, handSide);
    nameSides(ends.data(), feet,
              {Joint::LeftFoot, Joint::RightFoot, at(s, Joint::LeftHip).position, at(s, Joint::RightHip).position},
              frame, previous_, footSide);

    out.feet = standingFeet(cells, footSide, H, slope);

    const Joint handJoints[2] = {Joint::LeftHand, Joint::RightHand};
    const Joint elbowJoints[2] = {Joint::LeftElbow, Joint::RightElbow};
    const Joint shoulderJoints[2] = {Joint::LeftShoulder, Joint::RightShoulder};
    const Joint footJoints[2] = {Joint::LeftFoot, Joint::RightFoot};
    const Joint kneeJoints[2] = {Joint::LeftKnee, Joint::RightKnee};
    const Joint hipJoints[2] = {Joint::LeftHip, Joint::RightHip};
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        const Vec3 shoulder = at(s, shoulderJoints[side]).position;
        const Vec3 outward = left * sign;
        // An end on the image's border short of the arm's reach: the arm leaves the
        // image, the hand lies on beyond the border, an arm's length out. (At the reach,
        // the hand itself touches the border.)
        const bool leavesImage = handSide[side] >= 0 && graph_.atImageEdge(extremities_[handSide[side]].node) &&
                                 distance(extremities_[handSide[side]].point, shoulder) <
                                     kArmReachedShare * (body.upperArm + body.forearm);
        if (leavesImage) {
            const Vec3 direction = normalized(extremities_[handSide[side]].point - shoulder, up * -1.0f);
            const Vec3 hand = shoulder + direction * (body.upperArm + body.forearm);
            set(s, handJoints[side], hand, 0.5f);
            set(s, elbowJoints[side], shoulder + direction * body.upperArm, 0.5f);
        } else if (handSide[side] >= 0) {
            const Extremity& x = extremities_[handSide[side]];
            const Vec3 tip = centroidNear(x.point, kTipSmoothingShare * H);
            // The hand's centre lies back from the tip along the forearm, which shows as
            // the limb's surface; a hand seen end-on (pointing at the sensor, apart from
            // the body in depth) shows its front, and the centre lies behind it.
            const int along = nodeAlongPath(x.node, tip, 2 * body.handCentre);
            Vec3 hand;
            LimbOnLine cutArm;
            if (along >= 0) {
                const Vec3 towardsArm = normalized(graph_.point(along) - tip, up * -1.0f);
                hand = behind(tip + towardsArm * body.handCentre, kHandDepthShare * H);
                // Readings that end at the sensor's near limit: the forearm goes on
                // nearer, unseen; the hand lies on its line, an arm's lengths out.
                if (tip.z < kNearestReadingMm + kNearLimitMarginMm) {
                    cutArm = limbOnLine(shoulder, behind(tip, kLimbDepthShare * H), towardsArm, body.upperArm,
                                        body.forearm, body.handCentre);
                    if (cutArm.found) hand = cutArm.end;
                }
            } else {
                const Vec3 front = centroidNear(graph_.point(nearestInDepth(x.point, kEndOnRadiusShare * H)),
                                                kTipSmoothingShare * H);
                hand = behind(front, body.handCentre - kHandDepthShare * H * 0.5f);
            }
            // An end beside a small nearer piece within reach goes on into it: the hand
            // seen apart from its arm. Beside anything else nearer, the limb goes behind
            // it: inferred.
            Vec3 pieceFront;
            const bool heldApart = handPieceBeside(cells, x.point, H, pieceFront) &&
                                   distance(pieceFront, shoulder) < kHandReachShare * (body.upperArm + body.forearm);
            if (heldApart) hand = behind(pieceFront, body.handCentre - kHandDepthShare * H * 0.5f);
            set(s, handJoints[side], hand, heldApart || !bordersSomethingNearer(cells, x.point) ? 1.0f : 0.5f);
            // The elbow on the arm's surface a forearm back, else from the two arm lengths.
            // The elbow from the two arm lengths, bent the way the arm's surface goes; a
            // path that turned onto the trunk (an arm touching the body) shows no bend.
            const int elbowNode = nodeAlongPath(x.node, hand, body.forearm);
            const bool onArm = elbowNode >= 0 && !onTrunk(graph_.point(elbowNode), torsoSurface, left, H);
            const Vec3 bend = onArm ? behind(graph_.point(elbowNode), kLimbDepthShare * H) - (shoulder + hand) * 0.5f
                                    : outward - up;
            const bool straight = distance(shoulder, hand) >= kStraightShare * (body.upperArm + body.forearm);
            set(s, elbowJoints[side], solveMiddle(shoulder, hand, body.upperArm, body.forearm, bend),
                onArm || straight ? 1.0f : 0.5f);
            if (cutArm.found) set(s, elbowJoints[side], cutArm.middle, 0.5f);
        } else {
            // Not seen apart from the body: the arm hangs at the side, a little out.
            const Vec3 elbow = shoulder - up * body.upperArm + outward * (0.026f * H);
            set(s, elbowJoints[side], elbow, 0.5f);
            set(s, handJoints[side], elbow - up * body.forearm + outward * (0.028f * H) + forward * (0.016f * H),
                0.5f);
        }

        const Vec3 hip = at(s, hipJoints[side]).position;
        if (footSide[side] >= 0) {
            const Extremity& x = extremities_[footSide[side]];
            const Vec3 ankle = ankleAbove(x, body);
            set(s, footJoints[side], ankle, bordersSomethingNearer(cells, x.point) ? 0.5f : 1.0f);
            const int kneeNode = nodeAlongPath(x.node, ankle, body.shin);
            const Vec3 bend =
                kneeNode >= 0 ? behind(graph_.point(kneeNode), kLimbDepthShare * H) - (hip + ankle) * 0.5f : forward;
            const bool straight = distance(hip, ankle) >= kStraightShare * (body.thigh + body.shin);
            set(s, kneeJoints[side], solveMiddle(hip, ankle, body.thigh, body.shin, bend),
                kneeNode >= 0 || straight ? 1.0f : 0.5f);
        } else {
            const Vec3 knee = hip - up * body.thigh;
            set(s, kneeJoints[side], knee, 0.5f);
            set(s, footJoints[side], knee - up * body.shin, 0.5f);
        }
    }
    // One foot seen, legs together: the other mirrors it across the torso.
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        if (footSide[side] >= 0 || footSide[other] < 0) continue;
        const Vec3 seen = at(s, footJoints[other]).position;
        const Vec3 mirrored = seen - left * (2 * dot(seen - torso, left));
        set(s, footJoints[side], mirrored, 0.5f);
        set(s, kneeJoints[side], solveMiddle(at(s, hipJoints[side]).position, mirrored, body.thigh, body.shin, forward),
            0.5f);
    }
    for (const JointEstimate& j : s)
        if (!isFinite(j.position)) return false;
    checkAgainstImage(cells, H, s);
    out.valid = true;
    return true;
}

}  // namespace usertracker
