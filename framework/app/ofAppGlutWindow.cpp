#include "ofAppGlutWindow.h"

#include "ofAppRunner.h"
#include "ofGlutBorders.h"
#include "ofGraphics.h"
#include "ofMultiWindow.h"
#include "ofStopSignals.h"
#include "ofUtils.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH
constexpr unsigned int defaultDisplayMode = 26;
constexpr int gameModeBitsPerPixel = 32;
constexpr int gameModeRefreshHz = 60;
constexpr int escapeKey = 27;
// Passes cleared regardless of automatic clearing, counted from the first
// frame (before drawing) and from each reshape (after drawing).
constexpr int framesAlwaysCleared = 3;

// Longest frame budget, so that the sleep in microseconds still fits an int.
constexpr int maxMillisPerFrame = INT_MAX / 1000;

// One persistent argument record per callback, reused on every call.
ofEventArgs setupArgs;
ofEventArgs idleArgs;
ofEventArgs displayArgs;
ofResizeEventArgs resizeArgs;
ofKeyEventArgs keyboardArgs;
ofKeyEventArgs keyboardUpArgs;
ofKeyEventArgs specialKeyArgs;
ofKeyEventArgs specialKeyUpArgs;
ofMouseEventArgs mouseArgs;
ofMouseEventArgs motionArgs;
ofMouseEventArgs passiveMotionArgs;

// Budget of one frame at targetRate, truncated toward zero; rates that give no
// positive budget (negative, NaN) give 0 and tiny rates the longest budget.
int millisPerFrameAt(float targetRate) {
    const float millis = (1.0f / targetRate) * 1000.0f;
    if (!(millis > 0)) {
        return 0;
    }
    return millis >= maxMillisPerFrame ? maxMillisPerFrame : static_cast<int>(millis);
}

// glutInit ends the process with a terse message when there is no display;
// say what is wrong first. The probe connection stays open until GLUT has its
// own, so that the X server does not reset in between for want of clients.
void initGlut() {
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        const char* name = getenv("DISPLAY");
        ofLog(OF_FATAL_ERROR, "cannot open the X display \"%s\": the program needs a running X server (set DISPLAY)",
              name != nullptr ? name : "");
        exit(1);
    }
    // GLUT may keep pointers into its arguments.
    static char programName[] = "handpointer";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    XCloseDisplay(probe);
}

} // namespace

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    if (windowCount == 0) {
        initGlut();
    }
    chooseDisplayMode();
    windowMode = screenMode;
    bScreenModeChanged = true;

    if (windowMode == OF_GAME_MODE) {
        enterGameMode(w, h);
    } else {
        createWindow(w, h);
    }
    windowWidth = glutGet(GLUT_WINDOW_WIDTH);
    windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
}

void ofAppGlutWindow::chooseDisplayMode() {
    if (!displayString.empty()) {
        glutInitDisplayString(displayString.c_str());
    } else {
        glutInitDisplayMode(defaultDisplayMode);
    }
}

void ofAppGlutWindow::enterGameMode(int w, int h) {
    chooseDisplayMode();
    char gameModeString[64];
    snprintf(gameModeString, sizeof(gameModeString), "%dx%d:%d@%d", w, h, gameModeBitsPerPixel, gameModeRefreshHz);
    glutGameModeString(gameModeString);
    if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) == 0) {
        ofLog(OF_ERROR, "game mode error: selected format (%s) not available \n", gameModeString);
    }
    glutEnterGameMode();
    // Where game mode cannot be entered, GLUT creates no window and so no GL
    // context; a window of the requested size keeps the program drawing.
    if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE) == 0) {
        ofLog(OF_ERROR, "game mode could not be entered; opening a %dx%d window instead", w, h);
        windowMode = OF_WINDOW;
        createWindow(w, h);
        return;
    }
    windowId = glutGetWindow();
}

void ofAppGlutWindow::createWindow(int w, int h) {
    glutInitWindowSize(w, h);
    windowId = glutCreateWindow("");
    ofSetupGraphicDefaults();
    requestedWidth = glutGet(GLUT_WINDOW_WIDTH);
    requestedHeight = glutGet(GLUT_WINDOW_HEIGHT);
}

void ofAppGlutWindow::initializeWindow(int index) {
    bind();
    glutIdleFunc(get_idle_cb(index));
    glutDisplayFunc(get_display_cb(index));
    glutReshapeFunc(get_resize_cb(index));
    glutMouseFunc(get_mouse_cb(index));
    glutMotionFunc(get_motion_cb(index));
    glutPassiveMotionFunc(get_passive_motion_cb(index));
    if (index == 0) {
        glutKeyboardFunc(keyboard_cb_main);
        glutKeyboardUpFunc(keyboard_up_cb_main);
        glutSpecialFunc(special_key_cb_main);
        glutSpecialUpFunc(special_key_up_cb_main);
    }
    framesSinceResize = 0;
    ofUnbindWindow();
}

void ofAppGlutWindow::runAppViaInfiniteLoop(ofBaseApp* app) {
    appPtr = app;
    ofInstallStopSignals();
    setup_cb_all();
    idle_cb_all();
    glutShowWindow();
    glutMainLoop();
}

void ofAppGlutWindow::hideCursor() {
    glutSetCursor(GLUT_CURSOR_NONE);
}

void ofAppGlutWindow::showCursor() {
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

void ofAppGlutWindow::setWindowPosition(int x, int y) {
    glutPositionWindow(x, y);
}

void ofAppGlutWindow::setWindowShape(int w, int h) {
    glutReshapeWindow(w, h);
    requestedWidth = windowWidth = w;
    requestedHeight = windowHeight = h;
}

int ofAppGlutWindow::getFrameNum() {
    return frameCount;
}

float ofAppGlutWindow::getFrameRate() {
    return frameRate;
}

double ofAppGlutWindow::getLastFrameTime() {
    return lastFrameTime;
}

ofPoint ofAppGlutWindow::getWindowPosition() {
    return ofPoint(glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y), 0);
}

ofPoint ofAppGlutWindow::getWindowSize() {
    return ofPoint(windowWidth, windowHeight, 0);
}

ofPoint ofAppGlutWindow::getScreenSize() {
    return ofPoint(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), 0);
}

void ofAppGlutWindow::setFrameRate(float targetRate) {
    if (targetRate == 0) {
        bFrameRateLimited = false;
        return;
    }
    bFrameRateLimited = true;
    millisPerFrame = millisPerFrameAt(targetRate);
    frameRate = targetRate;
}

void ofAppGlutWindow::setWindowTitle(std::string title) {
    glutSetWindowTitle(title.c_str());
}

int ofAppGlutWindow::getWindowMode() {
    return windowMode;
}

void ofAppGlutWindow::setFullscreen(bool fullscreen) {
    if (windowMode == OF_GAME_MODE) {
        return;
    }
    const int wanted = fullscreen ? OF_FULLSCREEN : OF_WINDOW;
    if (windowMode != wanted) {
        windowMode = wanted;
        bScreenModeChanged = true;
    }
}

void ofAppGlutWindow::toggleFullscreen() {
    if (windowMode == OF_GAME_MODE) {
        return;
    }
    windowMode = windowMode == OF_WINDOW ? OF_FULLSCREEN : OF_WINDOW;
    bScreenModeChanged = true;
}

void ofAppGlutWindow::enableSetupScreen() {
    bSetupScreenEnabled = true;
}

void ofAppGlutWindow::disableSetupScreen() {
    bSetupScreenEnabled = false;
}

void ofAppGlutWindow::bind() {
    window = this;
    glutSetWindow(windowId);
}

void ofAppGlutWindow::exitApp() {
    ofLog(OF_VERBOSE, "GLUT OF app is being terminated!");
    exit(0);
}

int ofAppGlutWindow::frameLimiterSleepMicros(int elapsedMillis) const {
    if (frameCount == 0 || !bFrameRateLimited || elapsedMillis > millisPerFrame) {
        return -1;
    }
    // A wall clock set back must not stretch the sleep beyond one budget.
    const int elapsed = elapsedMillis > 0 ? elapsedMillis : 0;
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
    const int sleepMicros = frameLimiterSleepMicros(ofGetElapsedTimeMillis() - prevMillis);
    if (sleepMicros >= 0) {
        usleep(sleepMicros);
    }
    prevMillis = ofGetElapsedTimeMillis();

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

void ofAppGlutWindow::keyboard_cb(unsigned char key, int, int) {
    bind();
    if (appPtr != nullptr) {
        appPtr->keyPressed(key);
    }
    keyboardArgs.key = key;
    if (ofIsMainWindow()) {
        ofEvents.keyPressed.notify(nullptr, keyboardArgs);
    }
    if (key == escapeKey) {
        exitApp();
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::keyboard_up_cb(unsigned char key, int, int) {
    bind();
    if (appPtr != nullptr) {
        appPtr->keyReleased(key);
    }
    keyboardUpArgs.key = key;
    if (ofIsMainWindow()) {
        ofEvents.keyReleased.notify(nullptr, keyboardUpArgs);
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::special_key_cb(int key, int, int) {
    bind();
    const int code = key | OF_KEY_MODIFIER;
    if (appPtr != nullptr) {
        appPtr->keyPressed(code);
    }
    specialKeyArgs.key = code;
    if (ofIsMainWindow()) {
        ofEvents.keyPressed.notify(nullptr, specialKeyArgs);
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::special_key_up_cb(int key, int, int) {
    bind();
    const int code = key | OF_KEY_MODIFIER;
    if (appPtr != nullptr) {
        appPtr->keyReleased(code);
    }
    specialKeyUpArgs.key = code;
    if (ofIsMainWindow()) {
        ofEvents.keyReleased.notify(nullptr, specialKeyUpArgs);
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::mouse_cb(int button, int state, int x, int y) {
    bind();
    if (frameCount > 0) {
        if (appPtr != nullptr) {
            appPtr->mouseX = x;
            appPtr->mouseY = y;
        }
        if (state == GLUT_DOWN || state == GLUT_UP) {
            mouseArgs.x = x;
            mouseArgs.y = y;
            mouseArgs.button = button;
        }
        if (state == GLUT_DOWN) {
            if (appPtr != nullptr) {
                appPtr->mousePressed(x, y, button);
            }
            if (ofIsMainWindow()) {
                ofEvents.mousePressed.notify(nullptr, mouseArgs);
            }
        } else if (state == GLUT_UP) {
            if (appPtr != nullptr) {
                appPtr->mouseReleased(x, y, button);
                appPtr->mouseReleased();
            }
            if (ofIsMainWindow()) {
                ofEvents.mouseReleased.notify(nullptr, mouseArgs);
            }
        }
        lastButton = button;
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::motion_cb(int x, int y) {
    bind();
    if (frameCount > 0) {
        if (appPtr != nullptr) {
            appPtr->mouseX = x;
            appPtr->mouseY = y;
            appPtr->mouseDragged(x, y, lastButton);
        }
        motionArgs.x = x;
        motionArgs.y = y;
        motionArgs.button = lastButton;
        if (ofIsMainWindow()) {
            ofEvents.mouseDragged.notify(nullptr, motionArgs);
        }
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::passive_motion_cb(int x, int y) {
    bind();
    if (frameCount > 0) {
        if (appPtr != nullptr) {
            appPtr->mouseX = x;
            appPtr->mouseY = y;
            appPtr->mouseMoved(x, y);
        }
        passiveMotionArgs.x = x;
        passiveMotionArgs.y = y;
        if (ofIsMainWindow()) {
            ofEvents.mouseMoved.notify(nullptr, passiveMotionArgs);
        }
    }
    ofUnbindWindow();
}
