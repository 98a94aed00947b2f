#include "ofAppGlutWindow.h"

#include "ofAppRunner.h"
#include "ofGlutBorders.h"
#include "ofGraphics.h"
#include "ofMultiWindow.h"
#include "ofStopSignals.h"
#include "ofUtils.h"

#include <GL/freeglut.h>

#include <unistd.h>

// The passes GLUT drives: setup, idle (limiter, frame timing, update) and
// display (screen-mode switch, clearing, drawing, swap), and the reshape.

namespace {

// Passes cleared regardless of automatic clearing, counted from the first
// frame (before drawing) and from each reshape (after drawing).
constexpr int framesAlwaysCleared = 3;

// One persistent argument record per callback, reused on every call.
ofEventArgs setupArgs;
ofEventArgs idleArgs;
ofEventArgs displayArgs;
ofResizeEventArgs resizeArgs;

} // namespace

int ofAppGlutWindow::frameLimiterSleepMicros(int64_t elapsedMillis) const {
    if (frameCount == 0 || !bFrameRateLimited || elapsedMillis > millisPerFrame) {
        return -1;
    }
    // A clock that went back must not stretch the sleep beyond one budget.
    const int elapsed = elapsedMillis > 0 ? static_cast<int>(elapsedMillis) : 0;
    return (millisPerFrame - elapsed) * 1000;
}

void ofAppGlutWindow::updateFrameTiming(float now) {
    const double diff = now - prevTimef;
    if (diff > 1e-5) {
        const float fps = 1.0f / static_cast<float>(diff);
        frameRate = frameRate * 0.9f + fps * 0.1f;
    }
    lastFrameTime = diff;
    prevTimef = now;
}

void ofAppGlutWindow::setup_cb() {
    bind();
    if (appPtr != nullptr) {
        appPtr->setup();
    }
    if (ofIsMainWindow()) {
        ofEvents.setup.notify(nullptr, setupArgs);
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::idle_cb() {
    if (ofStopRequested()) {
        exitApp();
    }
    bind();
    const int sleepMicros = frameLimiterSleepMicros(ofGetElapsedTimeMillis64() - prevMillis);
    if (sleepMicros >= 0) {
        usleep(sleepMicros);
    }
    prevMillis = ofGetElapsedTimeMillis64();

    updateFrameTiming(ofGetElapsedTimef());

    if (appPtr != nullptr) {
        appPtr->update();
    }
    if (ofIsMainWindow()) {
        ofEvents.update.notify(nullptr, idleArgs);
    }
    glutPostRedisplay();
    ofUnbindWindow();
}

void ofAppGlutWindow::switchScreenMode() {
    if (windowMode == OF_GAME_MODE || !bScreenModeChanged) {
        return;
    }
    // The desktop's panels need no hiding of our own on X11: window managers
    // keep them below a window in the full-screen state glutFullScreen asks for.
    if (windowMode == OF_FULLSCREEN) {
        windowedX = glutGet(GLUT_WINDOW_X);
        windowedY = glutGet(GLUT_WINDOW_Y);
        glutFullScreen();
    } else if (windowMode == OF_WINDOW) {
        glutReshapeWindow(requestedWidth, requestedHeight);
        if (frameCount > 0) {
            glutPositionWindow(windowedX, windowedY);
        }
        if (bHideBorders) {
            of_glutHideBorders();
        }
    }
    bScreenModeChanged = false;
}

void ofAppGlutWindow::clearToBackground(const float* color) {
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofAppGlutWindow::display() {
    bind();
    switchScreenMode();

    const int width = ofGetWidth();
    const int height = ofGetHeight() > 0 ? ofGetHeight() : 1;
    glViewport(0, 0, width, height);

    const float* background = ofBgColorPtr();
    const bool autoClear = ofbClearBg();
    if (autoClear || frameCount < framesAlwaysCleared) {
        clearToBackground(background);
    }
    if (bSetupScreenEnabled) {
        ofSetupScreen();
    }
    if (appPtr != nullptr) {
        appPtr->draw();
    }
    if (ofIsMainWindow()) {
        ofEvents.draw.notify(nullptr, displayArgs);
    }
    if (!autoClear && framesSinceResize < framesAlwaysCleared) {
        clearToBackground(background);
    }
    glutSwapBuffers();
    framesSinceResize++;
    frameCount++;
}

void ofAppGlutWindow::resize_cb(int w, int h) {
    bind();
    windowWidth = w;
    windowHeight = h;
    if (appPtr != nullptr) {
        appPtr->windowResized(w, h);
    }
    resizeArgs.width = w;
    resizeArgs.height = h;
    if (ofIsMainWindow()) {
        ofEvents.windowResized.notify(nullptr, resizeArgs);
    }
    framesSinceResize = 0;
    ofUnbindWindow();
}
