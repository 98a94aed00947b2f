/*
 * Turns the chosen user's arm joints into desktop pointer moves and left-button events. An update
 * takes the depth timestamp, fills body_, hands it with the monitor rectangle to steering_ and
 * acts on the result; the drawing methods read that same result later. buttonDown_ holds the last
 * button state sent.
 */
#include "InteractionMode.h"

#include "DesktopButtons.h"
#include "DesktopPointer.h"
#include "OpenNIBody.h"
#include "PressRing.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofxDepthGenerator.h"
#include "ofxTrackedUser.h"
#include "ofxUserGenerator.h"

namespace {
constexpr float kOtherHandRadius = 10.0f;
}

InteractionMode::InteractionMode(const InteractionSettings& settings) : steering_(settings) {}

// Without this a drag in progress would leave the desktop's button down after the object is gone.
InteractionMode::~InteractionMode() { setButton(false); }

void InteractionMode::setButton(bool down) {
    if (buttonDown_ == down) return;
    buttonDown_ = down;
    setDesktopLeftButton(down);
}

void InteractionMode::update(ofxUserGenerator& users, ofxDepthGenerator& depth, ofxTrackedUser* chosen,
                             bool active) {
    const double time = depthFrameTime(depth.getXnDepthGenerator());
    // The steering runs once per depth frame: a wait may return for another stream.
    const bool newFrame = !frameSeen_ || time != lastFrameTime_;
    frameSeen_ = true;
    lastFrameTime_ = time;
    if (active && !newFrame) return;
    xn::UserGenerator* node = users.getXnUserGenerator();
    if (active && chosen && node) {
        readBodyFrame(*node, chosen->id, time, body_);
    } else {
        // An untracked body stops pointer moves at once, but a held button comes up only when
        // kLostGrace has passed since the last steered frame.
        body_.time = time;
        body_.tracked = false;
    }
    const ScreenRect monitor = monitor_.get(ScreenRect{0, 0, ofGetScreenWidth(), ofGetScreenHeight()});
    const SteeringOutput& out = steering_.update(body_, monitor);
    if (out.steering) CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(out.pointer.x, out.pointer.y));
    // Down goes before up because a dwell click sets both in one frame; the pointer has already
    // moved, so the click lands on the new point.
    if (out.buttonDown) setButton(true);
    if (out.buttonUp) setButton(false);
}

void InteractionMode::drawHands(const ofPoint& leftHand, const ofPoint& rightHand, const ofPoint& nearHand,
                                const ofPoint& farHand) const {
    const SteeringOutput& out = steering_.output();
    const bool steeringLeft = out.steering && out.hand == Hand::Left;
    const bool steeringRight = out.steering && out.hand == Hand::Right;
    // With no hand steering, the ring falls back to nearHand and the circle to farHand.
    const ofPoint& ringHand = steeringLeft ? leftHand : steeringRight ? rightHand : nearHand;
    const ofPoint& otherHand = steeringLeft ? rightHand : steeringRight ? leftHand : farHand;
    drawPressRing(ringHand.x, ringHand.y, out.ring, out.flash);
    ofSetColor(255, 0, 0);
    ofCircle(otherHand.x, otherHand.y, 0, kOtherHandRadius);
}

void InteractionMode::appendOverlay(std::string& text) const {
    text += "mode: interact  clicks: ";
    text += std::to_string(steering_.output().clicks);
    text += '\n';
}
