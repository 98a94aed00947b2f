#pragma once
// The interaction mode's pointer, one frame at a time: the steering hand's place in
// its zone mapped to the monitor, eased over on a change of hand or user, smoothed
// by a 1-euro filter and held still while a press is in progress; the push and
// dwell clicks on top. Pure logic: the caller moves the pointer and the buttons.
#include <optional>

#include "ArmLength.h"
#include "BodyFrame.h"
#include "DwellDetector.h"
#include "HandChoice.h"
#include "HandTrack.h"
#include "InteractionSettings.h"
#include "OneEuroFilter.h"
#include "PressDetector.h"
#include "ScreenRect.h"
#include "StillBand.h"

// The pointer is held from this share of a push on, where it was when the push
// began; unless that is farther than kHoldReturn from where it is (the push was no
// straight push after all), then where it is: a hold never jumps far.
constexpr float kHoldProgress = 0.25f;
constexpr float kHoldReturn = 24.0f;  // px
// A pressed hand that moves this far (sideways or up and down) from where it
// pressed drags: the pointer follows it again, m.
constexpr float kDragStart = 0.04f;
// Frames over which the pointer eases to a new hand, user, or out of a hold.
constexpr int kEaseFrames = 8;
// A click flashes the ring this long, seconds.
constexpr double kFlashTime = 0.3;
// The steering hand may go missing (not located, a glitch, lowered) this long
// without letting go: the pointer and a pressed button stay as they are, seconds.
constexpr double kLostGrace = 0.3;

struct SteeringOutput {
    bool steering = false;  // a hand steers: move the pointer to `pointer`
    Hand hand = Hand::Right;
    ScreenPoint pointer;
    ScreenPoint raw;          // the hand's place in its zone before smoothing and holding
    bool buttonDown = false;  // press the left button (after moving)
    bool buttonUp = false;    // release it (after pressing, when both)
    bool pressed = false;     // the button is down
    bool holding = false;     // the pointer is held for a press
    float ring = 0;           // progress of a push or dwell, 0..1
    bool flash = false;       // a click happened just now
    int clicks = 0;           // button presses so far
};

class PointerSteering {
public:
    explicit PointerSteering(const InteractionSettings& settings);

    const SteeringOutput& update(const BodyFrame& body, const ScreenRect& monitor);
    const SteeringOutput& output() const { return out_; }

private:
    struct Shown {
        double time;
        ScreenPoint point;
    };
    static constexpr int kHistory = 64;

    void followUser(const BodyFrame& body);
    // Nothing steers this frame: within the grace time everything stays, after it
    // the button is let go and the hand forgotten.
    void missing(double time);
    void stopSteering(double time);
    bool swappedNames(const BodyFrame& body, ArmJoints& arm) const;
    // `hand` steers this frame from `arm` (its own joints, or its shoulder and the
    // hand the skeleton named the other).
    void followHand(const BodyFrame& body, const ScreenRect& monitor, Hand hand, const ArmJoints& arm);
    void steer(double time, const ScreenRect& monitor, bool newSource, bool pressSample);
    ScreenPoint smooth(ScreenPoint raw, double time, bool newSource, const ScreenRect& monitor);
    void updateHold(const PressDetector::Result& press, ScreenPoint filtered);
    ScreenPoint shownAt(double time) const;
    void remember(double time, ScreenPoint point);
    void countClick(double time);

    InteractionSettings settings_;
    PressDetector press_;
    DwellDetector dwell_;
    OneEuroFilter filterX_, filterY_;
    PointerEase ease_;
    ArmLength arm_;
    HandTrack track_;
    SteeringOutput out_;

    unsigned userId_ = 0;
    std::optional<Hand> hand_;
    float userRight_ = -1;
    bool shownOnce_ = false;
    double lastSteered_ = 0;
    StillBand band_;
    ScreenPoint steadied_;  // the filtered point, held within the still band
    ScreenPoint holdPoint_;
    HandOffset pressedAt_;
    double flashUntil_ = -1;
    Shown history_[kHistory] = {};
    int historyNext_ = 0, historyCount_ = 0;
};
