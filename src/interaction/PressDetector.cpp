/*
 * Turns hand offsets into button edges with two states. While released, it keeps a ring of recent
 * samples and measures the push from the one with the smallest reach; while pressed, it tracks the
 * largest reach and waits for a pull back. update() picks the branch and stores the result, which
 * unchanged() repeats without its edges. Both transitions empty the ring, so the next push starts
 * from fresh samples.
 */
#include "PressDetector.h"

#include <algorithm>
#include <cmath>

#include "HandChoice.h"

PressDetector::PressDetector(const InteractionSettings& settings)
    : pressDistance_(settings.pressDistance), pressTime_(settings.pressTime) {}

void PressDetector::push(const Sample& s) {
    // A full ring gives up its oldest sample, so the write below never lands on one still in use.
    if (count_ == kCapacity) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    samples_[(first_ + count_) % kCapacity] = s;
    ++count_;
}

PressDetector::Result PressDetector::update(double time, bool located, const HandOffset& hand) {
    if (!located) {
        forget();
        Result r;
        r.up = pressed_;
        pressed_ = false;
        last_ = Result();
        return r;
    }
    last_ = pressed_ ? whilePressed(hand) : whileReleased(time, hand);
    return last_;
}

PressDetector::Result PressDetector::unchanged() const {
    Result r = last_;
    r.down = r.up = false;
    return r;
}

PressDetector::Result PressDetector::whilePressed(const HandOffset& hand) {
    Result r;
    nearestReach_ = std::max(nearestReach_, hand.reach);
    // With a press distance of 0.1 m and a nearest reach of 0.5 m, the button comes up below 0.44
    // m.
    if (hand.reach < nearestReach_ - kReleasePull * pressDistance_) {
        pressed_ = false;
        r.up = true;
        forget();
        return r;
    }
    r.progress = 1;
    return r;
}

PressDetector::Result PressDetector::whileReleased(double time, const HandOffset& hand) {
    push(Sample{time, hand});
    // The newest sample is kept whatever its age, so at(0) below exists.
    while (count_ > 1 && time - at(0).time > pressTime_) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    // The push began at the hand's farthest point from the screen in the window.
    int start = 0;
    for (int i = 1; i < count_; ++i)
        if (at(i).hand.reach < at(start).hand.reach) start = i;
    const HandOffset& from = at(start).hand;

    Result r;
    const float forward = hand.reach - from.reach;
    const float sideways = std::hypot(hand.x - from.x, hand.y - from.y);
    // A push of 0.1 m may stray 0.06 m; under 0.05 m forward the 0.03 m floor decides.
    const bool straight = sideways <= std::max(kPushSidewaysFloor, kPushSidewaysShare * forward);
    if (!(forward > 0) || !straight || from.reach < kEngageReach) return r;
    r.progress = std::min(forward / pressDistance_, 1.0f);
    r.pushStart = at(start).time;
    if (forward >= pressDistance_) {
        pressed_ = true;
        nearestReach_ = hand.reach;
        r.down = true;
        forget();
    }
    return r;
}
