/*
 * Turns a person's height and build plus one sampled motion state into a posed skeleton, and the
 * skeleton into coloured solids. poseSkeleton comes first, reachArm may then bend an arm in place,
 * and appendBodyPrimitives reads the joints as they finally stand. Each of these steps works out
 * the proportions again from the Person, so the same Person has to be passed throughout or the
 * solids will not fit the joints. Lengths are in mm; angles arrive in degrees and are turned into
 * radians here.
 */
#include "Body.h"

#include <algorithm>
#include <cmath>

namespace scenes {

const char* jointName(int joint) {
    // The order must follow enum Joint. A joint added there without a name here leaves a null
    // pointer in the table.
    static const char* const names[kJointCount] = {
        "head", "neck", "torso",
        "left_shoulder", "left_elbow", "left_hand",
        "right_shoulder", "right_elbow", "right_hand",
        "left_hip", "left_knee", "left_foot",
        "right_hip", "right_knee", "right_foot",
    };
    return joint >= 0 && joint < kJointCount ? names[joint] : "";
}

namespace {

// Body measures in mm, from the usual fractions of stature; children get a larger
// head and shorter legs.
struct Proportions {
    float head;  // head height
    float headRx, headRy, headRz;
    float shoulderY, hipY, ankleY;  // heights above the floor, standing straight
    float shoulderHalf, hipHalf;
    // handOffset runs from the wrist to the hand joint, in line with the forearm.
    float upperArm, forearm, handOffset;
    float thigh, shin;
    float neckR, shoulderR, upperArmR, forearmR, handR, thighR, shinR, footR, footLength;
    float bicepsR, forearmMuscleR, thighMuscleR, calfR;  // the thicker ends of the limbs
    Vec3 chest, pelvis;  // ellipsoid radii
    // chestDrop counts down from the neck joint to the chest's centre; pelvisRise and beltRise
    // count up from the midpoint of the hip joints.
    float chestDrop, pelvisRise, beltRise;
};

// How clothes widen the body: loose shirts and coats hide its outline.
struct Garment {
    // Factors on the body's radii; 1 leaves the outline as it is.
    float chestWidth = 1, chestDepth = 1, waistWidth = 1, sleeve = 1;
    float hem = 0;  // skirt or coat tails: length along the thighs, 1 = to the knees
};

Garment garment(Clothes c) {
    switch (c) {
        case Clothes::Fitted: return {};
        case Clothes::Loose: return {1.16f, 1.25f, 1.14f, 1.3f, 0};
        case Clothes::Skirt: return {1, 1, 1.05f, 1, 1.1f};
        case Clothes::Coat: return {1.14f, 1.22f, 1.15f, 1.3f, 1.3f};
    }
    // Reached only with a value outside the enum, which then dresses like Fitted.
    return {};
}

Proportions proportions(const Person& p) {
    const float h = p.height, b = p.build;
    // How childlike the proportions are: 0 from 1750 mm upwards, 1 at 1200 mm and below, 0.5 at
    // 1475 mm.
    const float child = std::clamp((1750.0f - h) / 550.0f, 0.0f, 1.0f);
    Proportions m;
    m.head = (0.13f + 0.045f * child) * h;
    m.headRy = m.head * 0.5f;
    m.headRx = m.headRy * 0.7f * (0.9f + 0.1f * b);
    m.headRz = m.headRy * 0.84f;
    // The gap of 0.052 h between shoulder line and head is used again in poseSkeleton and for the
    // neck's reach, so change them together. At 1750 mm the head is 227.5 and the shoulders are at
    // 1431.5; stacking gap and head back on top gives exactly the stature.
    m.shoulderY = h - m.head - 0.052f * h;
    m.hipY = (0.53f - 0.04f * child) * h;
    m.ankleY = 0.039f * h;
    // Two equal halves, so that ankle height, shin and thigh add up to hipY when the leg is
    // straight.
    m.thigh = (m.hipY - m.ankleY) * 0.5f;
    m.shin = m.thigh;
    m.shoulderHalf = 0.105f * h * (0.9f + 0.1f * b);
    m.hipHalf = 0.056f * h * (0.85f + 0.15f * b);
    // An adult's trunk is (1 - 0.13 - 0.052 - 0.53) h = 0.288 h, which makes the scale 1. At 1200
    // mm the trunk is 0.283 h and the scale about 0.98.
    const float armScale = (m.shoulderY - m.hipY) / (0.288f * h);  // shorter trunk, shorter arms
    m.upperArm = 0.186f * h * armScale;
    m.forearm = 0.146f * h * armScale;
    m.handOffset = 0.04f * h;
    m.neckR = 0.026f * h * b;
    m.shoulderR = 0.032f * h * b;
    m.upperArmR = 0.022f * h * b;
    m.forearmR = 0.017f * h * b;
    m.bicepsR = 0.027f * h * b;
    m.forearmMuscleR = 0.021f * h * b;
    m.handR = 0.019f * h;
    m.thighR = 0.034f * h * b;
    m.shinR = 0.024f * h * b;
    m.thighMuscleR = 0.046f * h * b;
    m.calfR = 0.031f * h * b;
    m.footR = 0.02f * h;
    m.footLength = 0.12f * h;
    const float trunk = m.shoulderY - m.hipY;
    m.chest = {0.1f * h * b, 0.43f * trunk, 0.068f * h * b};
    m.pelvis = {0.098f * h * b, 0.36f * trunk, 0.066f * h * b};
    m.chestDrop = 0.33f * trunk;
    m.pelvisRise = 0.1f * trunk;
    m.beltRise = 0.14f * trunk;  // above the pelvis centre
    return m;
}

// A limb segment's direction in a body frame; see ArmPose.
Vec3 segmentDirection(const Frame3& f, Vec3 out, float raiseDeg, float swingDeg) {
    // Raise 0 hangs straight down the body and 180 points straight up. At raise 90, swing 0 points
    // sideways along out and swing 90 points forward. The result has unit length as long as out is
    // a unit vector at right angles to the frame's Y and Z axes.
    const float r = raiseDeg * kDegToRad, s = swingDeg * kDegToRad;
    return f.axisY * -std::cos(r) + (out * std::cos(s) + f.axisZ * std::sin(s)) * std::sin(r);
}

struct Leg {
    float thighAngle, kneeBend;  // radians, forward positive
    // Vertical distance from hip to ankle. The knee bend is subtracted because it folds the shin
    // backwards from the thigh's direction.
    float drop(const Proportions& m) const {
        return m.thigh * std::cos(thighAngle) + m.shin * std::cos(thighAngle - kneeBend);
    }
};

Leg gaitLeg(float phase, float amount) {
    const float w = 2 * 3.14159265f * phase;
    return Leg{amount * 24 * kDegToRad * std::sin(w),
               amount * (6 + 48 * std::max(0.0f, std::cos(w))) * kDegToRad};
}

// Seated: the hip joint a little above the seat, thighs level, the shins reaching down
// to the floor (tilted forward when the seat is low, hanging when the feet cannot reach).
constexpr float kHipAboveSeat = 0.8f;  // of the thigh's radius

float seatedHipHeight(const Proportions& m, const Sitting& sit) { return sit.seatHeight + kHipAboveSeat * m.thighR; }

Leg seatedLeg(const Proportions& m, const Sitting& sit) {
    const float kneeAboveAnkle = seatedHipHeight(m, sit) - m.ankleY;
    // With the thigh level, the shin alone spans the height from knee to ankle, so its cosine is
    // that height over its length. For 1750 mm, build 1 and a seat at 400 mm this is 379 / 430, a
    // tilt of about 28 degrees and a knee bend of 62. The clamp turns a seat that is too high into
    // a vertical shin, where acos would otherwise give NaN.
    const float shinAngle = std::acos(std::clamp(kneeAboveAnkle / m.shin, -1.0f, 1.0f));
    const float thigh = 90 * kDegToRad;
    return Leg{thigh, thigh - shinAngle};
}

// Blends angles rather than joint positions, so thigh and shin keep their lengths on the way from
// standing to sitting.
Leg mixLegs(const Leg& a, const Leg& b, float t) {
    return Leg{a.thighAngle + (b.thighAngle - a.thighAngle) * t, a.kneeBend + (b.kneeBend - a.kneeBend) * t};
}

}  // namespace

Skeleton poseSkeleton(const Person& person, const BodyState& s, float floorY) {
    const Proportions m = proportions(person);
    Skeleton k;
    const float yaw = s.facing * kDegToRad;
    const Vec3 up{0, 1, 0};
    // Facing 0 looks along -z, towards the sensor, and 90 along +x.
    const Vec3 forward{std::sin(yaw), 0, -std::cos(yaw)};
    const Vec3 right = cross(up, forward);
    k.hips = Frame3{right, up, forward};
    const float lean = s.lean * kDegToRad;
    // The lean turns about the right axis, which therefore stays the same in both frames. Trunk,
    // head and arms follow body; the legs hang from the upright axes.
    k.body = Frame3{right, rotateAbout(up, right, lean), rotateAbout(forward, right, lean)};
    k.breath = s.breath;

    const float sit = s.sitting.amount;
    const Leg seated = seatedLeg(m, s.sitting);
    const Leg legs[2] = {mixLegs(gaitLeg(s.gaitPhase, s.gaitAmount), seated, sit),
                         mixLegs(gaitLeg(s.gaitPhase + 0.5f, s.gaitAmount), seated, sit)};
    // The leg that reaches lower carries the body, so its ankle is at ankle height and the other
    // foot is off the floor. Taking the smaller drop would push the supporting foot into the
    // floor. With gaitAmount 0 this is exactly hipY.
    const float standingHip = m.ankleY + std::max(gaitLeg(s.gaitPhase, s.gaitAmount).drop(m),
                                                  gaitLeg(s.gaitPhase + 0.5f, s.gaitAmount).drop(m));
    const float hipHeight = floorY + standingHip + (seatedHipHeight(m, s.sitting) - standingHip) * sit;
    // The height comes from the floor and the legs alone; position.y is not used.
    const Vec3 pelvis{s.position.x, hipHeight, s.position.z};
    const Vec3 spine = k.body.axisY;
    const float trunk = m.shoulderY - m.hipY;

    k.joints[kNeck] = pelvis + spine * (trunk + 0.005f * person.height);
    k.joints[kTorso] = pelvis + spine * (0.5f * trunk);
    k.joints[kHead] = pelvis + spine * (trunk + 0.052f * person.height + m.headRy);

    // Arms: hanging arms swing against the legs while walking; waving moves the forearm.
    const float armSwing = s.gaitAmount * 14 * kDegToRad * std::sin(2 * 3.14159265f * s.gaitPhase);
    // One and a half waves a second; pose->wave is the swing to each side in degrees.
    const double wave = std::sin(2 * 3.14159265 * 1.5 * s.time);
    // out points sideways away from the trunk, and wrist points into the skeleton, so the loop
    // below can fill both sides.
    struct ArmJoints { int shoulder, elbow, hand; Vec3 out; const ArmPose* pose; float swing; Vec3* wrist; };
    const ArmJoints arms[2] = {
        {kLeftShoulder, kLeftElbow, kLeftHand, -right, &s.leftArm, -armSwing, &k.leftWrist},
        {kRightShoulder, kRightElbow, kRightHand, right, &s.rightArm, armSwing, &k.rightWrist},
    };
    for (const ArmJoints& a : arms) {
        const Vec3 shoulder = pelvis + spine * trunk + a.out * m.shoulderHalf;
        // The walking swing fades out as the arm is lifted: full up to 15 degrees, half at 22.5,
        // none from 30.
        const float hanging = std::clamp((30 - a.pose->upperRaise) / 15, 0.0f, 1.0f);
        const float swing = -a.swing * hanging;
        Vec3 upper = segmentDirection(k.body, a.out, a.pose->upperRaise, a.pose->upperSwing);
        Vec3 fore = segmentDirection(k.body, a.out, a.pose->foreRaise + a.pose->wave * float(wave), a.pose->foreSwing);
        upper = rotateAbout(upper, right, swing);
        // The same turn as the upper arm, so walking does not change the bend of the elbow.
        fore = rotateAbout(fore, right, swing);
        k.joints[a.shoulder] = shoulder;
        k.joints[a.elbow] = shoulder + upper * m.upperArm;
        *a.wrist = k.joints[a.elbow] + fore * m.forearm;
        k.joints[a.hand] = *a.wrist + fore * m.handOffset;
    }

    struct LegJoints { int hip, knee, foot; Vec3 out; const Leg* leg; };
    const LegJoints legJoints[2] = {{kLeftHip, kLeftKnee, kLeftFoot, -right, &legs[0]},
                                    {kRightHip, kRightKnee, kRightFoot, right, &legs[1]}};
    for (const LegJoints& l : legJoints) {
        const Vec3 hip = pelvis + l.out * m.hipHalf;
        const Vec3 thigh = up * -std::cos(l.leg->thighAngle) + forward * std::sin(l.leg->thighAngle);
        // Same angle as in Leg::drop; if the two differed, the foot would miss the floor height
        // worked out above.
        const float shinAngle = l.leg->thighAngle - l.leg->kneeBend;
        const Vec3 shin = up * -std::cos(shinAngle) + forward * std::sin(shinAngle);
        k.joints[l.hip] = hip;
        k.joints[l.knee] = hip + thigh * m.thigh;
        k.joints[l.foot] = k.joints[l.knee] + shin * m.shin;
    }

    // These radii ignore clothes; sleeves, shirts and breathing enter only into jointReach below.
    k.jointRadius[kHead] = m.headRz;
    k.jointRadius[kNeck] = m.shoulderR;
    k.jointRadius[kTorso] = m.chest.z;
    for (int j : {kLeftShoulder, kRightShoulder}) k.jointRadius[j] = m.shoulderR;
    for (int j : {kLeftElbow, kRightElbow}) k.jointRadius[j] = m.upperArmR;
    for (int j : {kLeftHand, kRightHand}) k.jointRadius[j] = m.handR;
    for (int j : {kLeftHip, kRightHip}) k.jointRadius[j] = m.pelvis.z;
    for (int j : {kLeftKnee, kRightKnee}) k.jointRadius[j] = m.thighR;
    for (int j : {kLeftFoot, kRightFoot}) k.jointRadius[j] = m.shinR;

    const Garment g = garment(person.clothes);
    // Starts from the bare radius; the lines below replace or widen it where the visible surface
    // can lie further from the joint.
    for (int j = 0; j < kJointCount; ++j) k.jointReach[j] = k.jointRadius[j];
    k.jointReach[kHead] = m.headRy;
    k.jointReach[kNeck] = 0.052f * person.height + m.headRz;  // up to the chin
    // The same product as the chest's depth in appendBodyPrimitives, so a loose shirt or a deep
    // breath stays within reach.
    k.jointReach[kTorso] = m.chest.z * g.chestDepth * k.breath;
    for (int j : {kLeftShoulder, kRightShoulder, kLeftElbow, kRightElbow}) k.jointReach[j] *= g.sleeve;
    // The hand solid ends 1.9 handOffset from the wrist and the joint sits at 1, which leaves 0.9
    // plus the rounded end. At 1750 mm that is 63 + 33 = 96 mm.
    for (int j : {kLeftHand, kRightHand}) k.jointReach[j] = 0.9f * m.handOffset + m.handR;  // to the fingertips
    for (int j : {kLeftHip, kRightHip}) k.jointReach[j] = m.pelvis.z * g.waistWidth;
    return k;
}

// At most 27 solids: 6 for head, long hair, neck, chest, waist and shoulders, 5 for each arm, 5
// for each leg and 1 for a hem. kBodyPrimitiveCount states this bound and must grow with any solid
// added here.
void appendBodyPrimitives(const Person& person, const Skeleton& k, uint8_t personId, std::vector<Primitive>* out) {
    const Proportions m = proportions(person);
    const Vec3 up{0, 1, 0};
    // Takes the solid by value and stores a copy, so second and splitY have to be set before the
    // call.
    auto add = [&](Primitive p, Rgb color, Surface surface = Surface::Plain) {
        p.owner = personId;
        p.color = color;
        p.surface = surface;
        out->push_back(p);
    };
    const Vec3* j = k.joints;
    const Vec3 spine = k.body.axisY;

    Primitive head = makeEllipsoid(j[kHead], k.body, {m.headRx, m.headRy, m.headRz});
    head.second = person.hair;
    add(head, person.skin, Surface::Head);
    if (person.hairStyle == HairStyle::Long) {
        // Down the back of the head to below the shoulders.
        const Vec3 centre = j[kHead] - k.body.axisZ * (0.45f * m.headRz) - spine * (0.95f * m.headRy);
        add(makeEllipsoid(centre, k.body, {m.headRx * 1.08f, m.headRy * 1.45f, m.headRz * 0.55f}), person.hair);
    }
    // Ends inside the head, 0.6 of its half height below the centre, so that no gap opens under
    // the chin.
    add(makeCapsule(j[kNeck], j[kHead] - spine * (0.6f * m.headRy), m.neckR), person.skin);
    const Garment g = garment(person.clothes);
    const Vec3 chest{m.chest.x * g.chestWidth, m.chest.y, m.chest.z * g.chestDepth * k.breath};
    add(makeEllipsoid(j[kNeck] - spine * m.chestDrop, k.body, chest), person.shirt);
    const Vec3 pelvisCentre = (j[kLeftHip] + j[kRightHip]) * 0.5f + spine * m.pelvisRise;
    Primitive waist = makeEllipsoid(pelvisCentre, k.body, {m.pelvis.x * g.waistWidth, m.pelvis.y, m.pelvis.z * g.waistWidth});
    // A coat goes on below the belt in the shirt's colour; otherwise the trousers' colour begins
    // there.
    waist.second = person.clothes == Clothes::Coat ? person.shirt : person.trousers;
    waist.splitY = m.beltRise - m.pelvisRise;
    add(waist, person.shirt, Surface::Waist);
    // The shoulder line stops short of the joints, so the upper arms round it off.
    const Vec3 across = (j[kRightShoulder] - j[kLeftShoulder]) * 0.12f;
    add(makeCapsule(j[kLeftShoulder] + across, j[kRightShoulder] - across, m.shoulderR), person.shirt);

    const struct { int shoulder, elbow, hand; Vec3 wrist; } arms[2] = {
        {kLeftShoulder, kLeftElbow, kLeftHand, k.leftWrist}, {kRightShoulder, kRightElbow, kRightHand, k.rightWrist}};
    for (const auto& a : arms) {
        // Each limb segment: a thin capsule over its length and a thicker one over the
        // muscular part, which together taper towards the next joint.
        add(makeCapsule(j[a.shoulder], j[a.elbow], m.upperArmR * g.sleeve), person.shirt);
        add(makeCapsule(j[a.shoulder], lerp(j[a.shoulder], j[a.elbow], 0.5f), m.bicepsR * g.sleeve), person.shirt);
        add(makeCapsule(j[a.elbow], a.wrist, m.forearmR * g.sleeve), person.shirt);
        // Takes no sleeve factor: a loose sleeve's 0.017 * 1.3 = 0.0221 already exceeds this
        // muscle's 0.021, so it vanishes inside the sleeve.
        add(makeCapsule(lerp(j[a.elbow], a.wrist, 0.1f), lerp(j[a.elbow], a.wrist, 0.45f), m.forearmMuscleR), person.shirt);
        // Taken from the joints rather than the pose, so the hand follows an arm that reachArm has
        // moved.
        const Vec3 dir = normalize(j[a.hand] - a.wrist);
        add(makeCapsule(a.wrist + dir * (0.25f * m.handOffset), a.wrist + dir * (1.9f * m.handOffset), m.handR), person.skin);
    }
    const struct { int hip, knee, foot; } legs[2] = {{kLeftHip, kLeftKnee, kLeftFoot}, {kRightHip, kRightKnee, kRightFoot}};
    for (const auto& l : legs) {
        add(makeCapsule(j[l.hip], j[l.knee], m.thighR), person.trousers);
        add(makeCapsule(j[l.hip], lerp(j[l.hip], j[l.knee], 0.55f), m.thighMuscleR), person.trousers);
        add(makeCapsule(j[l.knee], j[l.foot], m.shinR), person.trousers);
        add(makeCapsule(lerp(j[l.knee], j[l.foot], 0.15f), lerp(j[l.knee], j[l.foot], 0.5f), m.calfR), person.trousers);
        // The ankle is ankleY above the floor when the foot stands, so going down by ankleY -
        // footR puts the capsule's underside on the floor. The foot follows the hips' frame and
        // stays level whatever the shin does.
        const Vec3 heel = j[l.foot] - k.hips.axisZ * (0.02f * person.height) - up * (m.ankleY - m.footR);
        // The rounded ends add a radius each, so the whole foot measures footLength: 140 + 2 * 35
        // = 210 mm at 1750 mm.
        add(makeCapsule(heel, heel + k.hips.axisZ * (m.footLength - 2 * m.footR), m.footR), person.shoes);
    }
    if (g.hem > 0) {
        // A skirt or a coat's tails: from the hips down along the thighs, as far as the hem.
        const Vec3 hips = (j[kLeftHip] + j[kRightHip]) * 0.5f + spine * m.pelvisRise;
        const Vec3 knees = (j[kLeftKnee] + j[kRightKnee]) * 0.5f;
        // Follows the thighs, so the cloth hangs down when standing and lies forward over the lap
        // when seated.
        const Vec3 along = normalize(knees - hips);
        const float half = 0.5f * g.hem * length(knees - hips);
        const Vec3 side = k.hips.axisX;
        const Frame3 f{side, -along, normalize(cross(side, -along))};
        const Vec3 radii{m.hipHalf + 1.3f * m.thighMuscleR, half, 1.25f * m.pelvis.z};
        // Shifted up by a tenth of the pelvis's height radius, so that the top overlaps the waist.
        add(makeEllipsoid(hips + along * (half - 0.1f * m.pelvis.y), f, radii),
            person.clothes == Clothes::Coat ? person.shirt : person.trousers);
    }
}

HoldPoint holdPoint(const Person& person, float boxDepth, float boxHeight) {
    const Proportions m = proportions(person);
    // 1.25 equals the largest chestDepth in garment(), so the box clears a loose shirt too, with
    // 25 mm to spare. At 1750 mm, build 1 and a box 300 deep: 149 + 150 + 25 = 324 mm in front of
    // the hips.
    return HoldPoint{m.hipY + 0.35f * (m.shoulderY - m.hipY) - 0.5f * boxHeight * 0.3f,
                     m.chest.z * 1.25f + 0.5f * boxDepth + 25};
}

// Two segments from the shoulder to the target, the elbow bent towards the hint; the
// result is blended with the posed arm by weight, direction by direction.
void reachArm(const Person& person, Skeleton* k, bool left, Vec3 target, Vec3 elbowHint, float weight) {
    if (weight <= 0) return;
    const Proportions m = proportions(person);
    // Relies on enum Joint listing shoulder, elbow and hand one after another on both sides.
    const int shoulder = left ? kLeftShoulder : kRightShoulder, elbow = shoulder + 1, hand = shoulder + 2;
    Vec3& wrist = left ? k->leftWrist : k->rightWrist;
    const Vec3 s = k->joints[shoulder];
    // Forearm and hand count as one straight segment, because the wrist does not bend.
    const float upper = m.upperArm, lower = m.forearm + m.handOffset;
    Vec3 toTarget = target - s;
    // Keeps the triangle of the two segments solvable. A target too far away or too near is
    // replaced by a point in the same direction at the limit, and 0.999 leaves a trace of bend in
    // a stretched arm.
    const float reach = std::clamp(length(toTarget), 0.3f * (upper + lower), 0.999f * (upper + lower));
    toTarget = normalize(toTarget);
    // Keeps only the part of the hint at right angles to the line of reach. If hardly anything is
    // left, the hint lies along that line and the elbow drops down the body instead.
    Vec3 bend = elbowHint - toTarget * dot(elbowHint, toTarget);
    bend = length(bend) > 1e-3f ? normalize(bend) : k->body.axisY * -1.0f;
    // Law of cosines for the angle at the shoulder. With both segments and the reach at 325 mm it
    // gives 0.5, so the upper arm stands 60 degrees off the line to the target.
    const float cosA = std::clamp((upper * upper + reach * reach - lower * lower) / (2 * upper * reach), -1.0f, 1.0f);
    const Vec3 elbowAt = s + (toTarget * cosA + bend * std::sqrt(1 - cosA * cosA)) * upper;
    const Vec3 handAt = s + toTarget * reach;
    // Blending directions instead of points keeps the segments' lengths at every weight.
    const Vec3 upperDir = normalize(lerp(normalize(k->joints[elbow] - s), normalize(elbowAt - s), weight));
    k->joints[elbow] = s + upperDir * upper;
    // Needs the posed hand and wrist, so it has to run before the two lines below overwrite them.
    const Vec3 foreDir = normalize(lerp(normalize(k->joints[hand] - wrist), normalize(handAt - elbowAt), weight));
    wrist = k->joints[elbow] + foreDir * m.forearm;
    k->joints[hand] = wrist + foreDir * m.handOffset;
}

}  // namespace scenes
