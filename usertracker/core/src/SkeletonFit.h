#pragma once
// Estimates the fifteen joints of one body from its cells.
//
// The body's surface graph gives geodesic distances from the torso; its
// extremities (the points farthest from the torso and from each other) are the
// head, the hands and the feet. A hand in front of the chest or pointing at the
// sensor is still an extremity because depth steps are expensive to cross.
// The torso frame places neck, shoulders and hips with the body's measures;
// elbows and knees lie on the limb's path back to the torso, or follow from the
// limb lengths when that path is hidden.
#include <array>
#include <cstdint>
#include <vector>

#include "BodyGraph.h"
#include "BodyMeasures.h"
#include "BodySides.h"
#include "DepthCells.h"
#include "FloorPlane.h"
#include "ShoulderLine.h"

namespace usertracker {

// The sensor reads nothing nearer than this (the near end of a structured-light
// depth sensor's working range): a body part nearer shows no readings.
constexpr float kNearestReadingMm = 500.0f;

struct BodyView {
    float top = 0;            // top of the head above the floor (mm)
    float bottom = 0;         // lowest visible point above the floor
    float highest = 0;        // highest point of the body (a raised hand above the head)
    bool cutAtTop = false;    // the body leaves the image at the top
    bool cutAtSide = false;   // the image's left or right edge runs through the middle of the trunk
    bool headFound = false;
    bool hiddenBelow = false; // something nearer (a desk) hides the body's lower part
    bool floorKnown = false;  // heights are above the floor (else above the body's lowest point)
    float shoulderDrop = 0;   // top of the head to the shoulders' outline, 0 when not found
};

struct BodyFit {
    Skeleton skeleton;
    BodyView view;
    FeetEvidence feet;  // what standing feet show of the way faced
    TrunkView trunk;    // the trunk's surface, whose turns follow the way faced
    bool valid = false;
};

class SkeletonFitter {
public:
    explicit SkeletonFitter(const DepthCells& cells);

    // previous: the last fit of this body (its torso seeds this one), or null. facing: the
    // horizontal direction the person faces, (0, 0, -1) towards the sensor.
    void fit(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
             const BodyMeasures& body, const Vec3& facing, const BodyFit* previous, BodyFit& out);

private:
    struct Extremity {
        int node;
        Vec3 point;
        float height;
        float geodesicMm;  // from the torso seed
    };

    // The fit with the body's cells marked in isMember_.
    void fitMarked(const DepthCells& cells, const int* members, int count, const FloorPlane& floor,
                   const BodyMeasures& body, bool continuing, BodyFit& out);
    // The fit from one seed node; false (out.valid false) when the torso is not found there.
    bool solve(const DepthCells& cells, const int* members, int count, const BodyMeasures& body, int seed,
               BodyFit& out);
    float heightOf(const Vec3& p) const;
    // A small piece, not of this body, clearly nearer right beside an arm's end (a hand
    // seen apart from its arm): true with the piece's front.
    // A hand in fragments is followed to its nearest one.
    bool handPieceBeside(const DepthCells& cells, const Vec3& end, float height, Vec3& front);
    // One such piece at least nearerMm nearer than `end`; its cells are marked as the body's.
    bool pieceBeside(const DepthCells& cells, const Vec3& end, int nearerMm, float height, Vec3& front);
    // Something that is not this body (or, ofTheBodyToo, anything) lies clearly nearer
    // right beside the point.
    bool bordersSomethingNearer(const DepthCells& cells, const Vec3& point, bool ofTheBodyToo = false) const;
    // The body runs off the image's left or right edge, and the point (inside the
    // image) lies within a shoulder's width of that edge.
    bool nearWhereTheBodyLeavesTheImage(const DepthCells& cells, const Vec3& point, float height) const;
    // Lowers the confidence of joints the image shows hidden or contradicts.
    void checkAgainstImage(const DepthCells& cells, float height, Skeleton& s) const;
    // More of the body's lowest outline borders something nearer than borders free space.
    bool hiddenBelow(const DepthCells& cells, const int* members, int count) const;
    int nearestNode(const Vec3& target) const;
    Vec3 centroidNear(const Vec3& tip, float radiusMm) const;
    Vec3 ankleAbove(const Extremity& foot, const BodyMeasures& body) const;
    // What the feet (extremities, -1 when absent) show of the way faced, when both stand on the floor.
    FeetEvidence standingFeet(const DepthCells& cells, const int feet[2], float height, float trunkSlope) const;
    // The visible surface of the shin just above a foot; false when none shows.
    bool shinSurfaceAbove(const Extremity& foot, float height, Vec3& surface) const;
    // The node nearest to the sensor within the radius (around itself when alone).
    int nearestInDepth(const Vec3& around, float radiusMm) const;
    // No node within the radius lies clearly farther from the seed.
    bool isLocalMaximum(int node, float radiusMm) const;
    // The limbs' ends into extremities_, their count; the first upperRounds look no lower than lowest.
    int findExtremities(int n, uint32_t minExtremity, float H, float lowest, int upperRounds);
    // The extremity that is the head, or -1; it lies no lower than lowest.
    int pickHead(int seed, float H, float lowest, int count) const;
    // The head's part above the image (0 when its top is below the top rows, -1 when cut).
    float crownAbove(int node) const;
    // Walks from a limb's end towards the torso; returns the first node at least
    // lengthMm from `from`, or -1 when the path leaves the limb (a depth step).
    int nodeAlongPath(int start, const Vec3& from, float lengthMm) const;

    BodyGraph graph_;
    std::vector<uint32_t> fromSeed_, fromTips_;
    std::vector<int> parent_;
    std::vector<float> heights_;
    std::array<Extremity, 8> extremities_;
    Plane floorPlane_;
    Vec3 floorUp_{0, 1, 0};
    Vec3 facing_{0, 0, -1};
    Skeleton previous_;  // last frame's fit (confidence 0 throughout when none)
    bool floorKnown_ = false;
    std::vector<uint8_t> isMember_;  // per cell, set for the body being fitted, during the fit
    std::vector<int> piece_;         // cells of pieces beside the body: those taken for hands first
    int attached_ = 0;               // cells of pieces taken for hands (marked in isMember_)
    float floorOffset_ = 0;  // without a floor, heights are measured from the body's lowest point
};

}  // namespace usertracker
