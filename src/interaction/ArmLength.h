#pragma once
// The user's arm length, measured over the first frames after tracking starts and
// then kept, so that the zone does not breathe with the skeleton's noise.
#include "BodyFrame.h"

// Frames (of both arms together) averaged into the measurement.
constexpr int kArmLengthSamples = 30;
// Measurements outside this range (a skeleton not yet settled) are not used, metres.
constexpr float kShortestArm = 0.35f;
constexpr float kLongestArm = 0.95f;

class ArmLength {
public:
    // Starts over for a new user.
    void reset();
    void add(const BodyFrame& body);
    // Metres: the reference arm until the first sample.
    float metres() const;

private:
    int samples_ = 0;
    float sum_ = 0;
};
