#pragma once
// Follows the steering hand's readings before they steer or press. A reading that
// jumps implausibly far from the last accepted one (a skeleton that put the hand
// somewhere else for a frame or two) is skipped, a few frames at most; the accepted
// readings are smoothed lightly for the press detector, which gets only readings
// the tracker is sure of and learns when the track jumped.
#include "InteractionZone.h"
#include "OneEuroFilter.h"

// Farther than this from the last accepted reading, in one frame, is a glitch (a
// hand does not move 12 cm in 33 ms while pointing), unless it is near the reading
// skipped just before: two readings that agree are the hand. The press detector
// gets the median of the last three accepted readings, smoothed: a single odd
// reading (a hand seen 10 cm nearer or farther for one frame) is no push.
constexpr float kHandJump = 0.12f;  // m
// A hand pushing or pointing moves well under this; a reading that got here faster
// is the tracker moving the hand (catching up with it, or a jump it made), so the
// press detector starts over from it, m/s.
constexpr float kHandTopSpeed = 3.0f;
// After this many skipped readings in a row the hand is taken where it now is.
constexpr int kMaxSkippedReadings = 4;
// Cut-off of the press detector's smoothing, Hz: a push of a few tenths of a second
// passes, frame-to-frame noise does not.
constexpr float kPressSmoothingCutoff = 6.0f;
// Only a hand the tracker sees (confidence 1) can press: a hand it infers or sees
// partly covered by the arm (0.5) is placed too loosely for a push of 8 cm.
constexpr float kPressConfidence = 1.0f;

class HandTrack {
public:
    // What a reading is to the track.
    struct Verdict {
        bool accepted = false;     // the hand: it steers
        bool jumped = false;       // accepted, but faster than a hand moves from the last one
                                   // (or taken after skips): what the press detector saw is void
        bool pressSample = false;  // it moved the press detector's reading
    };

    HandTrack();

    // Starts over from this reading (a new hand or user).
    void reset(const HandOffset& reading, double time);
    Verdict accept(const HandOffset& reading, double time, float confidence);
    // Whether a reading lies where the hand can be now (near the last accepted one).
    bool continues(const HandOffset& reading) const;
    // The accepted readings the tracker is sure of, smoothed.
    HandOffset smoothed() const { return smoothed_; }
    // Where the hand steers the pointer: per axis the newest accepted reading while
    // the last three run one way (a move is not delayed), else their median (a
    // reading that flicks away and back is not followed).
    HandOffset steering() const;

private:
    void restartSmoothing(const HandOffset& reading, double time);

    HandOffset last_, skippedReading_, smoothed_;
    double lastTime_ = 0;
    HandOffset recent_[3];  // the last press samples, oldest first
    HandOffset steered_[3];  // the last accepted readings, oldest first
    int skipped_ = 0;
    OneEuroFilter x_, y_, reach_;
};
