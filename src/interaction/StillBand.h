#pragma once
// How far the filtered pointer may wander before the pointer follows it: a still
// hand's tremor, and the tracker's scatter of it, leave the pointer put. The band
// is kStillBand at least and widens with the scatter (how far the readings lie from
// the filtered point, averaged over kScatterTime), this share of it up to the
// largest band; while the filtered point moves faster than kMovingSpeed (averaged
// over kMovingTime) the band is the narrowest, so a move is not trailed.
#include "ScreenRect.h"

constexpr float kStillBand = 4.0f;  // px
constexpr float kStillBandShare = 0.8f;
constexpr float kStillBandLargest = 40.0f;  // px
constexpr float kScatterTime = 1.0f;         // s
constexpr float kMovingSpeed = 1500.0f;      // px/s, a hand crossing the zone in about 1.3 s
constexpr float kMovingTime = 0.1f;          // s

class StillBand {
public:
    // Starts over (a new hand or user) with the filtered point at `filtered`.
    void reset(double time, ScreenPoint filtered);
    // This frame's band, px, from the unfiltered and the filtered point.
    float update(double time, ScreenPoint raw, ScreenPoint filtered);

private:
    double time_ = 0;
    ScreenPoint lastFiltered_;
    float scatter_ = 0;  // px
    float speed_ = 0;    // px/s
};
