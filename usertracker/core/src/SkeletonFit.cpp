#include "SkeletonFit.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr float kHeadBandMm = 200.0f;
constexpr float kSurfaceToCentreMm = 60.0f;  // joints lie behind the visible surface

void set(Skeleton& s, Joint j, const Vec3& p, float confidence) {
    JointEstimate& e = s[static_cast<int>(j)];
    e.position = p;
    e.confidence = confidence;
    e.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    e.orientationConfidence = 0;
}

}  // namespace

SkeletonFitter::SkeletonFitter(const DepthCells& cells) : heights_(cells.count()) {}

void SkeletonFitter::fit(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
                         const BodyMeasures& body, BodyFit& out) {
    out = BodyFit{};
    if (count <= 0) return;
    const Vec3 up = floor.known() ? floor.plane().normal : Vec3{0, 1, 0};
    float top = -1e9f, bottom = 1e9f;
    int border = 0, topRow = cells.height();
    for (int k = 0; k < count; ++k) {
        const int i = members[k];
        const Vec3& p = cells.point(i);
        const float h = floor.known() ? floor.plane().height(p) : p.y;
        heights_[k] = h;
        top = std::max(top, h);
        bottom = std::min(bottom, h);
        const int cx = i % cells.width();
        if (cx == 0 || cx == cells.width() - 1) ++border;
        topRow = std::min(topRow, i / cells.width());
    }
    if (!floor.known()) {
        for (int k = 0; k < count; ++k) heights_[k] -= bottom;
        top -= bottom;
        bottom = 0;
    }
    out.view = {top, bottom, topRow == 0, border * 30 > count};

    // Head: the top band. Torso: the band between shoulders and hips.
    Vec3 head, torso;
    int headCells = 0, torsoCells = 0;
    const float shoulderHeight = top - body.neckDrop - 30, hipHeight = top - body.hipDrop;
    for (int k = 0; k < count; ++k) {
        const Vec3& p = cells.point(members[k]);
        if (heights_[k] > top - kHeadBandMm) {
            head = head + p;
            ++headCells;
        }
        if (heights_[k] < shoulderHeight && heights_[k] > hipHeight) {
            torso = torso + p;
            ++torsoCells;
        }
    }
    if (headCells == 0 || torsoCells == 0) return;
    head = head * (1.0f / headCells);
    torso = torso * (1.0f / torsoCells);
    head.z += kSurfaceToCentreMm;
    torso.z += kSurfaceToCentreMm;

    // Points at a height: start from the torso's place on the floor.
    const Vec3 base = torso - up * (floor.known() ? floor.plane().height(torso) : 0.0f);
    auto at = [&](float height, float side) { return base + up * height + Vec3{side, 0, 0}; };
    Skeleton& s = out.skeleton;
    set(s, Joint::Head, head, 1);
    set(s, Joint::Neck, at(top - body.neckDrop, 0), 0.5f);
    set(s, Joint::Torso, at(top - body.torsoDrop, 0), 1);
    const float shoulderY = top - body.neckDrop - 20;
    // The person faces the sensor: their left is the camera's right (+x).
    set(s, Joint::LeftShoulder, at(shoulderY, body.shoulderHalfWidth), 0.5f);
    set(s, Joint::RightShoulder, at(shoulderY, -body.shoulderHalfWidth), 0.5f);
    set(s, Joint::LeftHip, at(hipHeight, body.hipHalfWidth), 0.5f);
    set(s, Joint::RightHip, at(hipHeight, -body.hipHalfWidth), 0.5f);
    set(s, Joint::LeftKnee, at(hipHeight - body.thigh, body.hipHalfWidth), 0.5f);
    set(s, Joint::RightKnee, at(hipHeight - body.thigh, -body.hipHalfWidth), 0.5f);
    set(s, Joint::LeftFoot, at(hipHeight - body.thigh - body.shin, body.hipHalfWidth), 0.5f);
    set(s, Joint::RightFoot, at(hipHeight - body.thigh - body.shin, -body.hipHalfWidth), 0.5f);

    // Hands: the farthest points to each side above the hips, when the arm is out.
    int leftMost = -1, rightMost = -1;
    for (int k = 0; k < count; ++k) {
        if (heights_[k] < hipHeight) continue;
        const Vec3& p = cells.point(members[k]);
        if (leftMost < 0 || p.x > cells.point(members[leftMost]).x) leftMost = k;
        if (rightMost < 0 || p.x < cells.point(members[rightMost]).x) rightMost = k;
    }
    const float reach = body.shoulderHalfWidth + 150;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        const int extreme = side == 0 ? leftMost : rightMost;
        const Joint shoulder = side == 0 ? Joint::LeftShoulder : Joint::RightShoulder;
        const Vec3 sp = s[static_cast<int>(shoulder)].position;
        Vec3 hand = at(hipHeight, sign * (body.shoulderHalfWidth + 20));
        float confidence = 0.5f;
        if (extreme >= 0) {
            const Vec3 p = cells.point(members[extreme]);
            if ((p.x - torso.x) * sign > reach) {
                hand = p;
                confidence = 1;
            }
        }
        set(s, side == 0 ? Joint::LeftHand : Joint::RightHand, hand, confidence);
        set(s, side == 0 ? Joint::LeftElbow : Joint::RightElbow, lerp(sp, hand, 0.5f), 0.5f);
    }
}

}  // namespace usertracker
