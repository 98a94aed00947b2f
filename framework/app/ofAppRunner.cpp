#include "ofAppRunner.h"

#include "ofAppGlutWindow.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofMultiWindow.h"
#include "ofQtUtils.h"
#include "ofSoundPlayer.h"
#include "ofSoundStream.h"
#include "ofStopSignals.h"
#include "ofUtils.h"

#include <algorithm>
#include <cstdlib>

ofBaseApp* OFSAptr = nullptr;
ofAppBaseWindow* window = nullptr;
ofCoreEvents ofEvents;
ofEventArgs voidEventArgs;

void ofSetupOpenGL(ofAppBaseWindow* windowPtr, int w, int h, int screenMode) {
    if (windowCount >= OF_MAX_WINDOWS) {
        return;
    }
    // The registry forwards GLUT's callbacks to GLUT windows only.
    auto* glutWindow = dynamic_cast<ofAppGlutWindow*>(windowPtr);
    if (glutWindow == nullptr) {
        ofLog(OF_ERROR, "ofSetupOpenGL: only an ofAppGlutWindow can be set up; window ignored");
        return;
    }
    // A second set-up would orphan the window's first GLUT window and route
    // two registry entries to one object.
    if (std::find(windows, windows + windowCount, glutWindow) != windows + windowCount) {
        ofLog(OF_ERROR, "ofSetupOpenGL: this window is set up already; call ignored");
        return;
    }
    // The first window is mapped before ofRunApp: from then on a stop signal
    // (a user who closes a program still starting) must take the exit sequence.
    if (windowCount == 0) ofInstallStopSignals();
    window = glutWindow;
    windows[windowCount] = glutWindow;
    glutWindow->setupOpenGL(w, h, screenMode);
    windowCount++;
}

void ofRunApp(ofBaseApp* app) {
    OFSAptr = app;
    if (app != nullptr) {
        app->mouseX = 0;
        app->mouseY = 0;
    }
    ofSetDataPathRoot("../../../data/");
    atexit(ofExitCallback);

    // Without a window there is nothing to drive; the exit hook still ends
    // and deletes the application.
    if (windowCount == 0) {
        ofLog(OF_FATAL_ERROR, "ofRunApp: no window was set up; call ofSetupOpenGL first");
        exit(1);
    }
    for (int i = windowCount - 1; i >= 0; i--) {
        windows[i]->initializeWindow(i);
    }

    ofSeedRandom();
    ofResetElapsedTimeCounter();
    window->runAppViaInfiniteLoop(OFSAptr);
}

void ofExitCallback() {
    // Run at the program's own end, and again by the C library's exit: once only.
    static bool done = false;
    if (done) return;
    done = true;
    ofSoundPlayer::closeFmod();
    ofSoundStreamClose();
    closeQuicktime();
    ofCloseFreeImage();

    if (OFSAptr != nullptr) {
        OFSAptr->exit();
    }
    ofEvents.exit.notify(nullptr, voidEventArgs);

    delete OFSAptr;
    OFSAptr = nullptr;
}

int ofGetWidth() {
    return window != nullptr ? static_cast<int>(window->getWindowSize().x) : 0;
}

int ofGetHeight() {
    return window != nullptr ? static_cast<int>(window->getWindowSize().y) : 0;
}

int ofGetScreenWidth() {
    return window != nullptr ? static_cast<int>(window->getScreenSize().x) : 0;
}

int ofGetScreenHeight() {
    return window != nullptr ? static_cast<int>(window->getScreenSize().y) : 0;
}
