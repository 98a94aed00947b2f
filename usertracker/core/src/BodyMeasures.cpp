#include "BodyMeasures.h"

namespace usertracker {

BodyMeasures BodyMeasures::fromHeight(float height) {
    BodyMeasures b;
    b.height = height;
    // The height is the top of the head as the sensor sees it, a little below the
    // true top (its readings thin out where the surface turns away).
    b.headCentreDrop = 0.058f * height;
    b.neckDrop = 0.177f * height;  // the neck joint sits between the shoulders
    b.torsoDrop = 0.326f * height;
    b.hipDrop = 0.469f * height;
    b.shoulderHalfWidth = 0.105f * height;
    b.hipHalfWidth = 0.056f * height;
    b.upperArm = 0.186f * height;
    b.forearm = 0.186f * height;   // to the centre of the hand
    b.thigh = 0.246f * height;
    b.shin = 0.246f * height;      // to the ankle
    b.handCentre = 0.054f * height;
    b.ankleHeight = 0.039f * height;
    return b;
}

}  // namespace usertracker
