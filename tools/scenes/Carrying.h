#pragma once
// Boxes that people carry: where each box is at an instant, how far the carrier
// bends to pick it up or put it down, and where the hands go.
#include "Body.h"
#include "Primitives.h"

#include <vector>

namespace scenes {

// A box's pose: the centre of its base on the floor, its height above the floor, its yaw.
struct BoxPlacement {
    float x = 0, z = 0, lift = 0, yaw = 0;
    static BoxPlacement of(const Box& box) { return {box.x, box.z, box.lift, box.yaw}; }
};

bool isCarried(const Scene& scene, size_t box);
Primitive boxPrimitive(const Box& box, const BoxPlacement& at, float floorY);

// One carry at one instant.
struct CarryState {
    BoxPlacement box;
    float extraLean = 0;  // degrees the carrier bends forward to reach it
    float grip = 0;       // 0 hands free .. 1 both hands on the box
};

// The carry's state at `time`; carrier is the carrier's motion sampled then.
CarryState carryAt(const Scene& scene, const Carry& carry, const BodyState& carrier, double time);

// Puts the carrier's hands on the sides of the box, as far as grip says.
void gripBox(const Person& carrier, const Box& box, const CarryState& state, float floorY, Skeleton* skeleton);

}  // namespace scenes
