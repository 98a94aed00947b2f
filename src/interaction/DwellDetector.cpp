/*
 * Times how long the pointer stays near an anchor and clicks once when the time is up; leaving the
 * circle sets a new anchor and rearms the click.
 */
#include "DwellDetector.h"

#include <algorithm>
#include <cmath>

DwellDetector::Result DwellDetector::update(double time, bool steering, ScreenPoint pointer) {
    Result r;
    if (!(dwellTime_ > 0)) return r;
    if (!steering) {
        anchored_ = false;
        return r;
    }
    if (!anchored_ || std::hypot(pointer.x - anchor_.x, pointer.y - anchor_.y) > kDwellRadius) {
        anchored_ = true;
        clicked_ = false;
        anchor_ = pointer;
        since_ = time;
        return r;
    }
    if (clicked_) return r;
    // With a dwell time of 1.5 s, 0.75 s at the anchor gives 0.5.
    r.progress = std::min(static_cast<float>((time - since_) / dwellTime_), 1.0f);
    if (r.progress >= 1) {
        r.click = true;
        clicked_ = true;
    }
    return r;
}
