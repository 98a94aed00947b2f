/*
 * Each frame, update reads the sensor and followTrackedUser stores the chosen user's hand points
 * and swatch colours and, in hand-pointer mode, moves the pointer; draw then shows the stored
 * values over the depth and image views. An interaction object, made only when the settings enable
 * it, takes the place of the pointer move and the hand circles here. setup must run first, as it
 * ties the generators to the context.
 */
#include "testApp.h"

#include "OverlayText.h"
#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"

namespace {
constexpr int kSpaceKey = 32;
}

testApp::testApp(const InteractionSettings& interactionSettings) {
    if (interactionSettings.enabled) interaction = std::make_unique<InteractionMode>(interactionSettings);
}

void testApp::setup() {
    context.setupUsingXMLFile("");
    depth.setup(&context);
    image.setup(&context);
    user.setup(&context, &depth);
    handPointerMode = true;
}

void testApp::update() {
    ofBackground(100, 100, 100, 255);
    context.update();
    user.update();
    followTrackedUser();
}

void testApp::followTrackedUser() {
    trackedUserIndex = chooseTrackedUser(user);
    // Called without a user too, with null, so that the interaction hears of a lost user and of
    // the mode being switched off.
    if (interaction)
        interaction->update(user, depth, trackedUserIndex >= 0 ? user.getTrackedUser(trackedUserIndex) : nullptr,
                            handPointerMode);
    // The hands and colours keep their values from the last tracked frame; draw tests the index
    // before it marks the hands.
    if (trackedUserIndex < 0) return;

    ofxTrackedUser* tracked = user.getTrackedUser(trackedUserIndex);
    // The hand joints themselves: a lower arm whose elbow is not located keeps an old hand point.
    leftHand = tracked->leftHand.position;
    rightHand = tracked->rightHand.position;
    // The points are copied whether located or not. A hand that is not located is not sampled, so
    // its swatch keeps the last colour.
    const bool leftLocated = isHandLocated(tracked->leftHand);
    const bool rightLocated = isHandLocated(tracked->rightHand);
    if (leftLocated) sampleSwatchColor(depth, leftHand, leftColor);
    if (rightLocated) sampleSwatchColor(depth, rightHand, rightColor);
    locatedHands = chooseHands(leftHand, leftLocated, rightHand, rightLocated, nearHand, farHand);

    if (!handPointerMode || interaction || !locatedHands.nearHand) return;
    // The main display is the primary monitor, not all monitors together.
    const ScreenRect main = monitor.get(ScreenRect{0, 0, ofGetScreenWidth(), ofGetScreenHeight()});
    pointer = pointerTarget(nearHand, main.width, main.height);
    // The target was computed from the monitor's size alone; its origin makes it a desktop
    // position. On a main monitor starting at x = 1920, 100 becomes 2020.
    pointer.x += static_cast<float>(main.x);
    pointer.y += static_cast<float>(main.y);
    CGDisplayMoveCursorToPoint(CGMainDisplayID(), pointer);
}

void testApp::draw() {
    ofSetColor(255, 255, 255, 255);
    depth.draw(0, 0, 640, 480);
    image.draw(645, 10, 400, 300);
    user.draw();

    beginOverlayText(overlay, user.getNumTrackedUsers());
    for (int i = 0; i < user.getNumTrackedUsers(); ++i) {
        ofxTrackedUser* slot = user.getTrackedUser(i);
        if (isFollowable(slot)) appendOverlayUser(overlay, i, slot->neck.begin, leftHand, rightHand);
    }
    // Once: every slot would draw the same two opaque swatches in the same places.
    if (user.getNumTrackedUsers() > 0) {
        ofSetColor(leftColor);
        ofRect(300, 500, 200, 100);
        ofSetColor(rightColor);
        ofRect(550, 500, 200, 100);
    }
    if (interaction) interaction->appendOverlay(overlay);
    ofSetColor(255, 255, 255);
    ofDrawBitmapString(overlay, 10, 500);

    if (trackedUserIndex < 0) return;
    if (interaction) {
        interaction->drawHands(leftHand, rightHand, nearHand, farHand);
        return;
    }
    if (locatedHands.nearHand) {
        ofSetColor(255, 255, 0);
        ofCircle(nearHand.x, nearHand.y, 0, 25);
    }
    if (locatedHands.farHand) {
        ofSetColor(255, 0, 0);
        ofCircle(farHand.x, farHand.y, 0, 10);
    }
}

void testApp::keyPressed(int key) {
    if (key == kSpaceKey) handPointerMode = !handPointerMode;
}

void testApp::keyReleased(int) {}
void testApp::mouseMoved(int, int) {}
void testApp::mouseDragged(int, int, int) {}
void testApp::mousePressed(int, int, int) {}
void testApp::mouseReleased(int, int, int) {}
void testApp::windowResized(int, int) {}
