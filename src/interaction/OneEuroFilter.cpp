/*
 * Smooths a signal in two stages: a smoothed speed sets the cut-off, which then sets how far
 * value_ moves towards the new sample.
 */
#include "OneEuroFilter.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Share of the new sample in an exponential smoother of the given cut-off.
float smoothingFactor(float cutoff, float dt) {
    const float tau = 1.0f / (kTwoPi * cutoff);
    // At 1 Hz and dt 1/30 s, tau is about 0.159 and the share about 0.17; a longer gap gives the
    // new sample more weight.
    return 1.0f / (1.0f + tau / dt);
}

}  // namespace

OneEuroFilter::OneEuroFilter(float minCutoff, float beta, float derivativeCutoff)
    : minCutoff_(minCutoff), beta_(beta), derivativeCutoff_(derivativeCutoff) {}

void OneEuroFilter::reset(float value, double time) {
    started_ = true;
    lastTime_ = time;
    value_ = value;
    derivative_ = 0;
}

float OneEuroFilter::filter(float value, double time) {
    const float dt = static_cast<float>(time - lastTime_);
    // Keeps a repeated or earlier timestamp from dividing by zero or running backwards.
    if (!started_ || !(dt > 0.0f)) {
        if (!started_) reset(value, time);
        return value_;
    }
    const float rawDerivative = (value - value_) / dt;
    derivative_ += smoothingFactor(derivativeCutoff_, dt) * (rawDerivative - derivative_);
    // With cut-off 0.3, beta 0.0005 and a speed of 1000 px/s this gives 0.8 Hz.
    const float cutoff = minCutoff_ + beta_ * std::fabs(derivative_);
    value_ += smoothingFactor(cutoff, dt) * (value - value_);
    lastTime_ = time;
    return value_;
}
