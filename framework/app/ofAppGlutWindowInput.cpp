/*
 * Turns GLUT's keyboard and mouse calls into calls on the application and notifications through
 * ofEvents. Each callback binds its own window first and the main window again at the end, so the
 * ofIsMainWindow test in between tells whether the input came from the main window. Keys pass
 * through deliverKey, while the mouse callbacks wait for a first drawn frame and hand the button
 * from one to the next through lastButton.
 */
#include "ofAppGlutWindow.h"

#include "ofAppRunner.h"
#include "ofMultiWindow.h"

#include <GL/freeglut.h>

// Keyboard and mouse callbacks: the application first, then the core event of
// the main window, each with the callback's own persistent argument record.

namespace {

constexpr int escapeKey = 27;

ofKeyEventArgs keyboardArgs;
ofKeyEventArgs keyboardUpArgs;
ofKeyEventArgs specialKeyArgs;
ofKeyEventArgs specialKeyUpArgs;
ofMouseEventArgs mouseArgs;
ofMouseEventArgs motionArgs;
ofMouseEventArgs passiveMotionArgs;

} // namespace

void ofAppGlutWindow::deliverKey(int code, bool pressed, ofKeyEventArgs& record) {
    if (appPtr != nullptr) {
        if (pressed) {
            appPtr->keyPressed(code);
        } else {
            appPtr->keyReleased(code);
        }
    }
    record.key = code;
    if (ofIsMainWindow()) {
        (pressed ? ofEvents.keyPressed : ofEvents.keyReleased).notify(nullptr, record);
    }
}

void ofAppGlutWindow::keyboard_cb(unsigned char key, int, int) {
    bind();
    deliverKey(key, true, keyboardArgs);
    // Tested after delivery, so the application still gets keyPressed(27) before the process ends;
    // exitApp does not come back to the unbinding below.
    if (key == escapeKey) {
        exitApp();
    }
    ofUnbindWindow();
}

void ofAppGlutWindow::keyboard_up_cb(unsigned char key, int, int) {
    bind();
    deliverKey(key, false, keyboardUpArgs);
    ofUnbindWindow();
}

void ofAppGlutWindow::special_key_cb(int key, int, int) {
    bind();
    // GLUT's special key codes overlap the character codes: GLUT_KEY_LEFT is 100, and so is 'd'.
    // The added modifier marks the code as a special key.
    deliverKey(key | OF_KEY_MODIFIER, true, specialKeyArgs);
    ofUnbindWindow();
}

void ofAppGlutWindow::special_key_up_cb(int key, int, int) {
    bind();
    deliverKey(key | OF_KEY_MODIFIER, false, specialKeyUpArgs);
    ofUnbindWindow();
}

void ofAppGlutWindow::mouse_cb(int button, int state, int x, int y) {
    bind();
    // display() raises frameCount after its swap, so input before the first finished frame is
    // dropped whole and leaves mouseX, mouseY and lastButton as they were.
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
        // GLUT reports drags without a button, so motion_cb takes it from here: after a press of
        // button 2, a drag arrives as mouseDragged(x, y, 2).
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
