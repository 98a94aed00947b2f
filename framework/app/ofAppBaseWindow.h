/*
 * Gives callers one set of window calls that does not depend on a windowing toolkit. Each call has
 * a body, so a derived class overrides just what it supports; a request it leaves out is dropped
 * without an error, and a query answers zero or a default point.
 */
#pragma once

#include "ofTypes.h"

#include <string>

// Declaring the class is enough, as only a pointer to it is passed.
class ofBaseApp;

// The window interface. The base behaviour does nothing and reports zeros.
class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;

    virtual void setupOpenGL(int, int, int) {}
    virtual void initializeWindow() {}
    virtual void runAppViaInfiniteLoop(ofBaseApp*) {}

    virtual void hideCursor() {}
    virtual void showCursor() {}

    virtual void setWindowPosition(int, int) {}
    virtual void setWindowShape(int, int) {}

    virtual int getFrameNum() { return 0; }
    virtual float getFrameRate() { return 0; }
    virtual double getLastFrameTime() { return 0; }

    virtual ofPoint getWindowPosition() { return ofPoint(); }
    virtual ofPoint getWindowSize() { return ofPoint(); }
    virtual ofPoint getScreenSize() { return ofPoint(); }

    virtual void setFrameRate(float) {}
    virtual void setWindowTitle(std::string) {}

    virtual int getWindowMode() { return 0; }

    virtual void setFullscreen(bool) {}
    virtual void toggleFullscreen() {}

    virtual void enableSetupScreen() {}
    virtual void disableSetupScreen() {}
};
