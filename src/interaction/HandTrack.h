#pragma once
// Steadies the steering hand's readings before they steer or press: a reading that
// jumps implausibly far from the last accepted one (a skeleton that put the hand
// somewhere else for a frame or two) is skipped, a few frames at most; the accepted
// readings are smoothed lightly for the press detector.
#include "InteractionZone.h"
#include "OneEuroFilter.h"

// Farther than this from the last accepted reading, in one frame, is a glitch (a
// hand does not move 12 cm in 33 ms while pointing), unless it is near the reading
// skipped just before: two readings that agree are the hand. The press detector
// gets the median of the last three accepted readings, smoothed: a single odd
// reading (a hand seen 10 cm nearer or farther for one frame) is no push.
constexpr float kHandJump = 0.12f;  // m
// After this many skipped readings in a row the hand is taken where it now is.
constexpr int kMaxSkippedReadings = 4;
// Cut-off of the press detector's smoothing, Hz: a push of a few tenths of a second
// passes, frame-to-frame noise does not.
constexpr float kPressSmoothingCutoff = 6.0f;

class HandTrack {
public:
    HandTrack();

    // Starts over from this reading (a new hand or user).
    void reset(const HandOffset& reading, double time);
    // False for a glitch: the reading is skipped.
    bool accept(const HandOffset& reading, double time);
    // The accepted readings, smoothed.
    HandOffset smoothed() const { return smoothed_; }

private:
    HandOffset last_, skippedReading_, smoothed_;
    HandOffset recent_[3];  // the last accepted readings, oldest first
    int skipped_ = 0;
    OneEuroFilter x_, y_, reach_;
};
