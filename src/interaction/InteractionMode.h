#pragma once
// The interaction mode inside the program: every frame it reads the chosen user's
// arms from the user node, runs the pointer steering and carries out what it asks
// (pointer moves, left button), and it draws the ring and the overlay line.
#include <string>

#include "BodyFrame.h"
#include "InteractionSettings.h"
#include "MonitorCache.h"
#include "PointerSteering.h"
#include "ScreenRect.h"
#include "ofTypes.h"

class ofxDepthGenerator;
class ofxTrackedUser;
class ofxUserGenerator;

class InteractionMode {
public:
    explicit InteractionMode(const InteractionSettings& settings);
    ~InteractionMode();
    InteractionMode(const InteractionMode&) = delete;
    InteractionMode& operator=(const InteractionMode&) = delete;

    // One frame: `chosen` is the user that steers, null when nobody; `active` false
    // (hand-pointer mode off) leaves the pointer alone and lets go of the button.
    void update(ofxUserGenerator& users, ofxDepthGenerator& depth, ofxTrackedUser* chosen, bool active);

    // The ring on the steering hand, a small red circle on the other; `nearHand`
    // and `farHand` are the projective hands the program chose.
    void drawHands(const ofPoint& leftHand, const ofPoint& rightHand, const ofPoint& nearHand,
                   const ofPoint& farHand) const;

    // "mode: interact  clicks: N" on a line of its own.
    void appendOverlay(std::string& text) const;

    const SteeringOutput& output() const { return steering_.output(); }

private:
    void setButton(bool down);

    PointerSteering steering_;
    BodyFrame body_;
    MonitorCache monitor_;
    bool buttonDown_ = false;
    bool frameSeen_ = false;
    double lastFrameTime_ = 0;
};
