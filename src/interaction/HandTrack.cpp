/*
 * Filters one hand's offsets into two outputs. accept first decides whether a reading is
 * believable, holding back sudden leaps until they are confirmed. Accepted readings enter a short
 * window that steering() reads with little delay, while those of enough confidence also pass
 * through a median and low-pass filters into the smoothed position for press detection. Call reset
 * with a first reading before accept, since each reading is judged against the last one kept.
 */
#include "HandTrack.h"

#include <algorithm>
#include <cmath>

HandTrack::HandTrack()
    : x_(kPressSmoothingCutoff, 0), y_(kPressSmoothingCutoff, 0), reach_(kPressSmoothingCutoff, 0) {}

void HandTrack::restartSmoothing(const HandOffset& reading, double time) {
    smoothed_ = reading;
    // Filling the whole window stops older readings from pulling on the next medians.
    recent_[0] = recent_[1] = recent_[2] = reading;
    x_.reset(reading.x, time);
    y_.reset(reading.y, time);
    reach_.reset(reading.reach, time);
}

void HandTrack::reset(const HandOffset& reading, double time) {
    steered_[0] = steered_[1] = steered_[2] = reading;
    last_ = reading;
    lastTime_ = time;
    skipped_ = 0;
    restartSmoothing(reading, time);
}

namespace {

// For 3, 1, 2 this is max(1, min(3, 2)) = 2.
float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

HandOffset median3(const HandOffset (&r)[3]) {
    return HandOffset{median3(r[0].x, r[1].x, r[2].x), median3(r[0].y, r[1].y, r[2].y),
                      median3(r[0].reach, r[1].reach, r[2].reach)};
}

// The newest of three readings when they run one way, else their median.
float newestOrMedian(float a, float b, float c) {
    // A steady movement passes without lag: 1, 2, 3 gives 3. A lone spike is dropped: in 1, 9, 2
    // the order turns and the median 2 is used.
    const bool oneWay = (a <= b && b <= c) || (a >= b && b >= c);
    return oneWay ? c : median3(a, b, c);
}

void shiftIn(HandOffset (&r)[3], const HandOffset& reading) {
    r[0] = r[1];
    r[1] = r[2];
    r[2] = reading;
}

float distance(const HandOffset& a, const HandOffset& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.reach - b.reach) * (a.reach - b.reach));
}

}  // namespace

bool HandTrack::continues(const HandOffset& reading) const { return distance(reading, last_) <= kHandJump; }

HandTrack::Verdict HandTrack::accept(const HandOffset& reading, double time, float confidence) {
    Verdict verdict;
    const bool nearLast = continues(reading);
    // A second reading close to the one held back confirms that the hand really is there.
    const bool agreesWithSkipped = skipped_ > 0 && distance(reading, skippedReading_) <= kHandJump;
    // The cap on held-back readings keeps scattered input from freezing the track: once it is
    // reached, the next reading is accepted wherever it lies.
    if (!nearLast && !agreesWithSkipped && skipped_ < kMaxSkippedReadings) {
        ++skipped_;
        skippedReading_ = reading;
        return verdict;
    }
    verdict.accepted = true;
    shiftIn(steered_, reading);
    // A reading within the distance limit can still be a jump if it came too fast. Distance and
    // time are both measured from the last kept reading, so an unsure stretch in between allows
    // proportionally more movement.
    verdict.jumped = !nearLast || distance(reading, last_) > kHandTopSpeed * static_cast<float>(time - lastTime_);
    verdict.pressSample = confidence >= kPressConfidence;
    skipped_ = 0;
    // An unsure reading steers, but the next ones are judged against the last sure one.
    if (verdict.pressSample || verdict.jumped) {
        // A jump moves the reference even when unsure; otherwise later readings at the new place
        // would be measured against the old one.
        last_ = reading;
        lastTime_ = time;
    }
    if (verdict.jumped) {
        // The tracker moved the hand faster than it moves: the press detector starts
        // from here, not from a ramp between the old place and the new.
        restartSmoothing(reading, time);
        return verdict;
    }
    // Unsure readings stop here: they have entered the steering window but must not disturb the
    // press filters.
    if (!verdict.pressSample) return verdict;
    shiftIn(recent_, reading);
    // The median comes before the low-pass filters, so a single outlier is removed rather than
    // smeared over several frames.
    const HandOffset middle = median3(recent_);
    smoothed_ = HandOffset{x_.filter(middle.x, time), y_.filter(middle.y, time), reach_.filter(middle.reach, time)};
    return verdict;
}

HandOffset HandTrack::steering() const {
    const HandOffset (&r)[3] = steered_;
    // Each axis is judged by itself, so the result may combine coordinates from different
    // readings.
    return HandOffset{newestOrMedian(r[0].x, r[1].x, r[2].x), newestOrMedian(r[0].y, r[1].y, r[2].y),
                      newestOrMedian(r[0].reach, r[1].reach, r[2].reach)};
}
