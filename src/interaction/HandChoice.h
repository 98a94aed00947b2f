#pragma once
// Which hand steers, and easing the pointer over when the steering hand or user
// changes, so the pointer never jumps.
#include <optional>

#include "BodyFrame.h"
#include "ScreenRect.h"

// A hand steers only when it is this far in front of its shoulder: hands hanging
// at the sides, as when walking, leave the pointer alone.
constexpr float kEngageReach = 0.15f;  // m
// Nor does a hand lower than this below its shoulder, however far in front: an arm
// swinging while walking.
constexpr float kEngageLowest = -0.45f;  // m
// The other hand takes over only once it is nearer to the screen by this much.
constexpr float kHandSwitchMargin = 0.08f;  // m

// The engaged hand nearer to the screen (equal reach: the right); the current hand
// keeps steering while it is engaged and the other is not nearer by the margin.
std::optional<Hand> chooseSteeringHand(const BodyFrame& body, float userRight, std::optional<Hand> current);

// Carries the pointer from where it was to a new source over a few frames: the
// offset between the two shrinks linearly to nothing.
class PointerEase {
public:
    explicit PointerEase(int frames) : frames_(frames) {}

    // The source changed: `shown` is where the pointer is, `target` where the new
    // source puts it.
    void start(ScreenPoint shown, ScreenPoint target);
    // The pointer for this frame's target; advances one frame.
    ScreenPoint apply(ScreenPoint target);
    bool active() const { return remaining_ > 0; }

private:
    int frames_;
    int remaining_ = 0;
    ScreenPoint offset_;
};
