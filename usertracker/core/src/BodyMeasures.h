#pragma once
// Sizes of one body in mm. Before calibration they follow from the body's height
// by average human proportions; calibration replaces them with measured ones.
namespace usertracker {

struct BodyMeasures {
    float height = 1750;          // floor to the top of the head
    float headCentreDrop = 120;   // top of the head to the head joint
    float neckDrop = 250;         // top of the head to the neck joint
    float torsoDrop = 550;        // top of the head to the torso joint
    float hipDrop = 820;          // top of the head to the hip joints
    float shoulderHalfWidth = 190;
    float hipHalfWidth = 100;
    float upperArm = 290;
    float forearm = 270;          // elbow to the hand joint
    float handCentre = 95;        // finger tips to the hand joint
    float thigh = 430;
    float shin = 430;             // knee to the foot joint
    float ankleHeight = 70;       // the foot joint above the sole

    static BodyMeasures fromHeight(float height);
};

}  // namespace usertracker
