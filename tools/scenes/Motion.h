#pragma once
// A person's keyframed motion sampled at one instant.
#include "Scene.h"

namespace scenes {

struct BodyState {
    double time = 0;
    FloorPoint position;
    float facing = 0, lean = 0;  // degrees
    ArmPose leftArm, rightArm;
    float gaitPhase = 0;   // walking cycles completed (fraction is the phase)
    float gaitAmount = 0;  // 0 standing .. 1 walking at full stride
    Sitting sitting;
    float breath = 1;      // chest depth relative to its mean: breathing
};

BodyState sampleMotion(const Person& person, double time);

}  // namespace scenes
