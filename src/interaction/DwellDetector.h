#pragma once
// Dwell click, for users who cannot push: the pointer held within a small circle for
// the dwell time clicks once; the next dwell needs the pointer to leave the circle.
#include "ScreenRect.h"

// Radius of the circle the pointer must stay in, pixels.
constexpr float kDwellRadius = 12.0f;

class DwellDetector {
public:
    // dwellTime 0 turns the detector off: it never clicks.
    explicit DwellDetector(float dwellTime) : dwellTime_(dwellTime) {}

    struct Result {
        float progress = 0;  // 0..1 of the dwell time spent so far
        bool click = false;
    };

    // One frame; `steering` false (nobody steering, a press in progress) starts over.
    Result update(double time, bool steering, ScreenPoint pointer);

private:
    float dwellTime_;
    bool anchored_ = false;
    bool clicked_ = false;
    ScreenPoint anchor_;
    double since_ = 0;
};
