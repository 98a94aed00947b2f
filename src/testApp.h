#pragma once
// The hand pointer: the nearer located hand of the first user tracked now steers
// the system pointer while hand-pointer mode is on (space toggles it).
#include <memory>
#include <string>

#include "DelvoContext.h"
#include "DesktopPointer.h"
#include "HandPointer.h"
#include "InteractionMode.h"
#include "InteractionSettings.h"
#include "MonitorCache.h"
#include "ofBaseApp.h"
#include "ofTypes.h"
#include "ofxDepthGenerator.h"
#include "ofxImageGenerator.h"
#include "ofxUserGenerator.h"

class testApp : public ofBaseApp {
public:
    // Settings enabled: the interaction mode steers, clicks and draws the ring.
    explicit testApp(const InteractionSettings& interactionSettings = InteractionSettings());

    void setup() override;
    void update() override;
    void draw() override;

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;
    void mouseReleased(int x, int y, int button) override;
    void windowResized(int w, int h) override;

    // The part of update after the sensor's: choose the user and the hands, sample
    // the swatches and, in hand-pointer mode, move the system pointer.
    void followTrackedUser();

    // First, so that it is closed last: the exit sequence and the members' ends may still move the pointer.
    DesktopPointerConnection pointerConnection;
    DelvoContext context;
    ofxDepthGenerator depth;
    ofxUserGenerator user;
    ofxImageGenerator image;

    int trackedUserIndex = -1;
    ofPoint leftHand;
    ofPoint rightHand;
    ofPoint nearHand;
    ofPoint farHand;
    LocatedHands locatedHands;
    ofColor leftColor;
    ofColor rightColor;
    CGPoint pointer;
    bool handPointerMode = false;

private:
    // Only with --interact.
    std::unique_ptr<InteractionMode> interaction;
    MonitorCache monitor;
    // Rebuilt in place every frame, so it allocates only while it grows (the
    // bitmap text call still takes a copy of its own).
    std::string overlay;
};
