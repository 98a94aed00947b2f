#include "BodyMeasures.h"

namespace usertracker {

BodyMeasures BodyMeasures::fromHeight(float height) {
    BodyMeasures b;
    b.height = height;
    b.headCentreDrop = 0.068f * height;
    b.neckDrop = 0.143f * height;
    b.torsoDrop = 0.314f * height;
    b.hipDrop = 0.469f * height;
    b.shoulderHalfWidth = 0.109f * height;
    b.hipHalfWidth = 0.057f * height;
    b.upperArm = 0.166f * height;
    b.forearm = 0.154f * height;
    b.thigh = 0.246f * height;
    b.shin = 0.246f * height;
    return b;
}

}  // namespace usertracker
