#include "ofAppGlutWindow.h"

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMultiWindow.h"
#include "ofUtils.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

// Creating the window, its geometry and cursor, and the requests that the next
// passes carry out. The passes are in ofAppGlutWindowFrame.cpp, the input
// callbacks in ofAppGlutWindowInput.cpp.

namespace {

// GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH
constexpr unsigned int defaultDisplayMode = 26;
constexpr int gameModeBitsPerPixel = 32;
constexpr int gameModeRefreshHz = 60;

// Longest frame budget, so that the sleep in microseconds still fits an int.
constexpr int maxMillisPerFrame = INT_MAX / 1000;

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

// The program ends here: the exit sequence first, while everything the
// application uses is alive, then exit(), whose hook finds the sequence done.
[[noreturn]] void endThroughExitSequence() {
    ofLog(OF_VERBOSE, "GLUT OF app is being terminated!");
    ofExitCallback();
    exit(0);
}

// GLUT calls this as a window is being closed, before its own exit().
void close_cb() {
    endThroughExitSequence();
}

} // namespace

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    if (windowCount == 0) {
        initGlut();
    }
    chooseDisplayMode();
    windowMode = screenMode;
    // A mode outside the three would never be switched to or left again.
    if (windowMode != OF_WINDOW && windowMode != OF_FULLSCREEN && windowMode != OF_GAME_MODE) {
        ofLog(OF_ERROR, "unknown screen mode %d; opening a window", screenMode);
        windowMode = OF_WINDOW;
    }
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
    glutCloseFunc(close_cb);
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

// Held at INT_MAX past it (after more than two years at 30 frames a second).
int ofAppGlutWindow::getFrameNum() {
    return frameCount > INT_MAX ? INT_MAX : static_cast<int>(frameCount);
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
    endThroughExitSequence();
}
