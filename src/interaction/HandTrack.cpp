#include "HandTrack.h"

#include <cmath>

HandTrack::HandTrack()
    : x_(kPressSmoothingCutoff, 0), y_(kPressSmoothingCutoff, 0), reach_(kPressSmoothingCutoff, 0) {}

void HandTrack::reset(const HandOffset& reading, double time) {
    last_ = smoothed_ = reading;
    skipped_ = 0;
    x_.reset(reading.x, time);
    y_.reset(reading.y, time);
    reach_.reset(reading.reach, time);
}

namespace {

float distance(const HandOffset& a, const HandOffset& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.reach - b.reach) * (a.reach - b.reach));
}

}  // namespace

bool HandTrack::accept(const HandOffset& reading, double time) {
    const bool nearLast = distance(reading, last_) <= kHandJump;
    const bool agreesWithSkipped = skipped_ > 0 && distance(reading, skippedReading_) <= kHandJump;
    if (!nearLast && !agreesWithSkipped && skipped_ < kMaxSkippedReadings) {
        ++skipped_;
        skippedReading_ = reading;
        return false;
    }
    skipped_ = 0;
    last_ = reading;
    smoothed_ = HandOffset{x_.filter(reading.x, time), y_.filter(reading.y, time), reach_.filter(reading.reach, time)};
    return true;
}
