#include "testApp.h"

#include "HandPointer.h"
#include "OverlayText.h"
#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"

namespace {
constexpr int kSpaceKey = 32;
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

    trackedUserIndex = chooseTrackedUser(user);
    if (trackedUserIndex < 0) return;

    ofxTrackedUser* tracked = user.getTrackedUser(trackedUserIndex);
    leftHand = tracked->leftLowerArm.end;
    rightHand = tracked->rightLowerArm.end;
    sampleSwatchColor(depth, leftHand, leftColor);
    sampleSwatchColor(depth, rightHand, rightColor);
    orderHands(leftHand, rightHand, nearHand, farHand);

    if (!handPointerMode) return;
    pointer = pointerTarget(nearHand, ofGetScreenWidth(), ofGetScreenHeight());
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
        if (hasKnownHead(slot)) appendOverlayUser(overlay, i, slot->neck.begin, leftHand, rightHand);
        ofSetColor(leftColor);
        ofRect(300, 500, 200, 100);
        ofSetColor(rightColor);
        ofRect(550, 500, 200, 100);
    }
    ofSetColor(255, 255, 255);
    ofDrawBitmapString(overlay, 10, 500);

    if (trackedUserIndex >= 0) {
        ofSetColor(255, 255, 0);
        ofCircle(nearHand.x, nearHand.y, 0, 25);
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
