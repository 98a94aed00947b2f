#include "Carrying.h"

#include "Motion.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

constexpr double kReachSeconds = 0.3;  // hands going to the box before the pick-up, or leaving it after
constexpr float kHandlingLean = 35;    // degrees, bending down to a box on the floor

float smooth01(double t) {
    const float u = float(std::clamp(t, 0.0, 1.0));
    return u * u * (3 - 2 * u);
}

// In the carrier's hands, held in front of the hips.
BoxPlacement held(const Person& carrier, const Box& box, const BodyState& s) {
    const HoldPoint hold = holdPoint(carrier, box.depth, box.height);
    const float yaw = s.facing * kDegToRad;
    return BoxPlacement{s.position.x + std::sin(yaw) * hold.forward, s.position.z - std::cos(yaw) * hold.forward,
                        hold.height - box.height / 2, -s.facing};
}

BoxPlacement mixPlacement(const BoxPlacement& a, const BoxPlacement& b, float t) {
    auto m = [t](float u, float v) { return u + (v - u) * t; };
    return {m(a.x, b.x), m(a.z, b.z), m(a.lift, b.lift), m(a.yaw, b.yaw)};
}

}  // namespace

bool isCarried(const Scene& scene, size_t box) {
    for (const Carry& c : scene.carries)
        if (c.box == box) return true;
    return false;
}

Primitive boxPrimitive(const Box& b, const BoxPlacement& at, float floorY) {
    Primitive p = makeBox(Vec3{at.x, floorY + at.lift + b.height / 2, at.z}, yawFrame(at.yaw * kDegToRad),
                          Vec3{b.width / 2, b.height / 2, b.depth / 2});
    p.color = b.color;
    return p;
}

CarryState carryAt(const Scene& scene, const Carry& c, const BodyState& s, double t) {
    const Person& carrier = scene.persons[c.person];
    const Box& box = scene.boxes[c.box];
    const double h = kCarryHandlingSeconds;
    const BoxPlacement rest = BoxPlacement::of(box), inHands = held(carrier, box, s);
    CarryState state;
    // Picked up where it stands (unless it is held from the very start).
    const bool pickUp = c.from > 0;
    const float up = pickUp ? smooth01((t - c.from) / h) : 1.0f;
    // Put down on the floor below where it is held at the end, where it stays.
    const float down = smooth01((t - (c.until - h)) / h);
    BoxPlacement putDown = held(carrier, box, sampleMotion(carrier, c.until));
    putDown.lift = 0;
    state.box = t >= c.until ? putDown : mixPlacement(mixPlacement(rest, inHands, up), putDown, down);
    const float holding = t < c.from ? (pickUp ? smooth01((t - (c.from - kReachSeconds)) / kReachSeconds) : 0.0f)
                                     : 1 - smooth01((t - c.until) / kReachSeconds);
    state.grip = holding;
    const float lowness = std::clamp(1 - state.box.lift / std::max(1.0f, inHands.lift), 0.0f, 1.0f);
    state.extraLean = kHandlingLean * lowness * holding;
    return state;
}

void gripBox(const Person& carrier, const Box& box, const CarryState& state, float floorY, Skeleton* k) {
    if (state.grip <= 0) return;
    const Frame3 f = yawFrame(state.box.yaw * kDegToRad);
    const Vec3 centre{state.box.x, floorY + state.box.lift + box.height * 0.55f, state.box.z};
    const float reach = box.width / 2 + 0.02f * carrier.height;
    const Vec3 down{0, -1, 0};
    // yawFrame(-facing)'s x axis is the carrier's left, whatever way they face.
    reachArm(carrier, k, true, centre + f.axisX * reach, down + f.axisX * 0.6f, state.grip);
    reachArm(carrier, k, false, centre - f.axisX * reach, down - f.axisX * 0.6f, state.grip);
}

}  // namespace scenes
