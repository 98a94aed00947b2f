#pragma once
// Click and drag by pushing the hand towards the screen. A push counts when, within
// the press time, the hand comes nearer to the screen relative to its shoulder by
// the press distance while moving little sideways or up and down (raising an arm to
// point moves it forward too, but mostly upwards). Pulling the hand back from its
// nearest point by kReleasePull of the press distance releases the button.
#include "InteractionSettings.h"
#include "InteractionZone.h"

// Sideways and vertical movement a push may have: this share of its forward
// movement, and never less than the floor (tracking noise).
constexpr float kPushSidewaysShare = 0.6f;
constexpr float kPushSidewaysFloor = 0.03f;  // m
// The button comes up once the hand is back from its nearest point by this share of
// the press distance (measured from the nearest point, not from where the push began,
// so that a push that started from a low reading still lets go).
constexpr float kReleasePull = 0.6f;

class PressDetector {
public:
    struct Result {
        float progress = 0;  // 0..1 of the press distance pushed so far; 1 while pressed
        bool down = false;   // the button goes down this frame
        bool up = false;     // the button comes up this frame
        double pushStart = 0;  // when the push now in progress began (valid while progress > 0)
    };

    explicit PressDetector(const InteractionSettings& settings);

    // One frame of the steering hand; `located` false (hand lost, nobody steering)
    // releases a pressed button at once and forgets the push.
    Result update(double time, bool located, const HandOffset& hand);
    // A frame without a reading fit to press with: the push stands where it was.
    Result unchanged() const;
    bool pressed() const { return pressed_; }
    // Forgets the push in progress (another hand steers now); a pressed button stays.
    void restart() {
        forget();
        if (!pressed_) last_ = Result();
    }

private:
    struct Sample {
        double time;
        HandOffset hand;
    };
    static constexpr int kCapacity = 128;  // > press time at the sensor's frame rate

    void forget() { count_ = 0; }
    void push(const Sample& s);
    const Sample& at(int i) const { return samples_[(first_ + i) % kCapacity]; }
    Result whilePressed(const HandOffset& hand);
    Result whileReleased(double time, const HandOffset& hand);

    float pressDistance_;
    double pressTime_;
    bool pressed_ = false;
    float nearestReach_ = 0;
    Result last_;
    Sample samples_[kCapacity];
    int first_ = 0, count_ = 0;
};
