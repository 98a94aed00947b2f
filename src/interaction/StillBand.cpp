/*
 * Keeps two running averages, the raw point's distance from the filtered one and the filtered
 * point's speed, and derives the band from them; reset() sets the time and point the next update()
 * measures from.
 */
#include "StillBand.h"

#include <algorithm>
#include <cmath>

namespace {

// `average` moved towards `value` as an exponential average over `span` seconds.
void average(float& average, float value, float dt, float span) { average += dt / (dt + span) * (value - average); }

}  // namespace

void StillBand::reset(double time, ScreenPoint filtered) {
    time_ = time;
    lastFiltered_ = filtered;
    scatter_ = speed_ = 0;
}

float StillBand::update(double time, ScreenPoint raw, ScreenPoint filtered) {
    const float dt = static_cast<float>(time - time_);
    // A repeated or earlier time leaves the averages alone and avoids a division by zero.
    if (dt > 0) {
        average(scatter_, std::hypot(raw.x - filtered.x, raw.y - filtered.y), dt, kScatterTime);
        average(speed_, std::hypot(filtered.x - lastFiltered_.x, filtered.y - lastFiltered_.y) / dt, dt,
                kMovingTime);
        time_ = time;
        lastFiltered_ = filtered;
    }
    if (speed_ > kMovingSpeed) return kStillBand;
    // A scatter of 20 px gives 16 px; up to 5 px the smallest band holds.
    return std::clamp(kStillBandShare * scatter_, kStillBand, kStillBandLargest);
}
