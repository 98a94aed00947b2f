/*
 * Averages plausible arm lengths from both arms into one figure, which stays fixed once enough
 * samples are in, until reset.
 */
#include "ArmLength.h"

#include "InteractionSettings.h"

void ArmLength::reset() {
    samples_ = 0;
    sum_ = 0;
}

void ArmLength::add(const BodyFrame& body) {
    for (const ArmJoints* arm : {&body.left, &body.right}) {
        // Checked per arm, so the count stops at 30 even between the two arms of one frame.
        if (samples_ >= kArmLengthSamples || !arm->elbowLocated) continue;
        const float length = armLength(*arm);
        // The negated range test also rejects NaN, which would spoil the sum for good.
        if (!(length >= kShortestArm && length <= kLongestArm)) continue;
        sum_ += length;
        ++samples_;
    }
}

float ArmLength::metres() const { return samples_ == 0 ? kReferenceArmLength : sum_ / samples_; }
