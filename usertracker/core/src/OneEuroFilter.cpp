/*
 * Once primed, each sample with a positive dt updates a smoothed speed, which sets the cut-off for
 * blending that sample into the stored value.
 */
#include "OneEuroFilter.h"

#include <cmath>

namespace usertracker {
namespace {

float smoothingFactor(float cutoffHz, float dt) {
    const float tau = 1.0f / (2.0f * 3.14159265f * cutoffHz);
    // At 1 Hz and dt 0.033 s, tau is 0.159 s and the factor about 0.17.
    return 1.0f / (1.0f + tau / dt);
}

}  // namespace

void OneEuroFilter::configure(float minCutoffHz, float beta, float derivativeCutoffHz) {
    minCutoff_ = minCutoffHz;
    beta_ = beta;
    derivativeCutoff_ = derivativeCutoffHz;
}

float OneEuroFilter::filter(float value, float dt) {
    // The negated test also catches a NaN dt, which would otherwise stay in the state.
    if (!primed_ || !(dt > 0)) {
        primed_ = true;
        value_ = value;
        derivative_ = 0;
        return value;
    }
    const float rawDerivative = (value - value_) / dt;
    derivative_ += smoothingFactor(derivativeCutoff_, dt) * (rawDerivative - derivative_);
    const float cutoff = minCutoff_ + beta_ * std::fabs(derivative_);
    value_ += smoothingFactor(cutoff, dt) * (value - value_);
    return value_;
}

}  // namespace usertracker
