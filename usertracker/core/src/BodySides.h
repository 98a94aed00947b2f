#pragma once
// Which way a person faces, and which of the body's limbs are the person's own left
// and right ones.
//
// Facing: people face where they walk; standing, they turn back to the sensor (the
// screen), and their feet show which way they stand: toes point the way a person
// faces. The torso's left follows from the way faced, refined by the slope of the
// trunk's surface while square to the sensor. Limb ends keep their sides by continuity
// with last frame's ends; when the torso's left reversed since the last fit, last
// frame's ends are renamed first.
#include "DepthCells.h"
#include "FloorPlane.h"
#include "usertracker/Types.h"

namespace usertracker {

// What a body's standing feet show of the way it faces, seen from the front or the back.
struct FeetEvidence {
    int toes = 0;    // feet whose toes reach out towards the sensor
    int noToes = 0;  // feet with nothing in front of the shin where such toes would show
};

// The feet's evidence, from each shin's surface just above its foot (the feet of a body
// standing on the known floor). None unless the feet stand side by side across the view
// and the trunk is seen from the front or the back (trunkSlope: its surface's slope in
// depth, z = slope * x + b): seen from the side, toes point across the view.
FeetEvidence feetEvidence(const DepthCells& cells, const Plane& floor, const Vec3 shins[2], float height,
                          float trunkSlope);

// How a fit saw the trunk's surface: its slope in depth (z = slope * x + b) and its
// spread across the view (standard deviation of x, in shares of the height).
struct TrunkView {
    float slope = 0, spread = 0;
    bool seen = false;
};

// The way a person faces, from the walk, the feet and the trunk's turns, followed per user.
class Facing {
public:
    // velocityPerFrame: the centre of mass's motion since the last frame (mm); feet and
    // trunk: what the last fit saw.
    void update(const Vec3& velocityPerFrame, float dtSeconds, const FeetEvidence& feet, const TrunkView& trunk);
    // Horizontal, (0, 0, -1) towards the sensor.
    const Vec3& direction() const { return direction_; }

private:
    // Standing, whether the trunk just turned through the side view: it was square to the
    // sensor with its surface sloping one way, then seen from the side, and is square
    // again sloping the other way (back, it would slope the same way again).
    bool turnedThroughSide(const TrunkView& trunk, bool walking);

    Vec3 direction_{0, 0, -1};  // towards the sensor until the person walks
    int frames_ = 0;            // frames followed; a walk in the first ones decides the facing
    Vec3 walk_;                 // smoothed horizontal motion of the centre of mass, mm per frame
    float feetVotes_ = 0;       // the feet's recent verdicts, fading: towards the sensor positive
    bool square_ = true;        // the trunk was seen square to the sensor last
    float squareSlope_ = 0;     // its slope when last seen square
    float leftSlope_ = 0;       // its slope when it last turned out of square (0: not since standing)
    float narrowest_ = 1;       // the narrowest it was seen since
};

// The torso's left (the person's own left, horizontal): from the way faced, or, square
// to the sensor, from the trunk surface's slope in depth (z = slope * x + b).
// trunkSpread: the standard deviation of the trunk surface across the view (x), in
// shares of the height.
Vec3 torsoLeft(const Vec3& facing, const Vec3& up, float trunkSlope, float trunkSpread);

// The torso's left turned round since `previous` (its torso orientation) further than
// a body turns in a frame: the way faced, first guessed, is now known. Renames
// previous's limb joints for the other side then, so continuity keeps the right ones.
void renameIfReversed(Skeleton& previous, const Vec3& left);

// Swaps every left joint with its right counterpart.
void swapSides(Skeleton& s);

// One pair of limbs: the joints their ends are named as and the roots in this fit.
struct LimbPair {
    Joint leftEnd, rightEnd;
    Vec3 leftRoot, rightRoot;  // shoulders or hips
};

// The torso this fit found.
struct TorsoFrame {
    Vec3 centre;
    Vec3 left;
    float height;  // the body's height (mm)
};

// Names up to two limb ends of a pair. ends: their points; candidates: indices into
// ends, -1 when absent. out[0] the person's left end, out[1] the right one (-1: none).
void nameSides(const Vec3* ends, const int candidates[2], const LimbPair& pair, const TorsoFrame& torso,
               const Skeleton& previous, int out[2]);

}  // namespace usertracker
