#pragma once
// Furniture that is not a plain box, made of boxes: legs, seats, backs, poles.
// Each stands on the floor centred on (x, z), its front towards the sensor.
#include <vector>

#include "SyntheticScene.h"

namespace fixture {

std::vector<Box> chairWithBack(float x, float z, float floorY);   // four legs, seat at 450, back to 900
std::vector<Box> tableOnLegs(float x, float z, float floorY);     // 1200 x 750 x 700, four legs
std::vector<Box> coatStand(float x, float z, float floorY);       // pole, a coat from the hook, a hat on top
std::vector<Box> floorLamp(float x, float z, float floorY);       // base, pole, shade at 1500..1750
std::vector<Box> carriedBox(float x, float z, float floorY, bool held);  // in front of the chest, or on the floor at (x, z)

void addAll(Scene& scene, const std::vector<Box>& parts);

}  // namespace fixture
