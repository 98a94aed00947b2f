#pragma once

#include <cstdint>

#include "ofAppBaseWindow.h"

#include <string>

struct ofKeyEventArgs;

// The GLUT window: creates the OpenGL window, drives the application from
// GLUT's callbacks, keeps frame count, timing and an optional frame-rate
// limit, and turns GLUT input into application callbacks and core events.
class ofAppGlutWindow : public ofAppBaseWindow {
public:
    ofAppGlutWindow() = default;
    ~ofAppGlutWindow() override = default;

    void setupOpenGL(int w, int h, int screenMode) override;
    using ofAppBaseWindow::initializeWindow;
    // Binds this window, installs the GLUT callbacks of registry index, unbinds.
    void initializeWindow(int index);
    void runAppViaInfiniteLoop(ofBaseApp* app) override;

    void hideCursor() override;
    void showCursor() override;

    void setWindowPosition(int x, int y) override;
    void setWindowShape(int w, int h) override;

    int getFrameNum() override;
    float getFrameRate() override;
    double getLastFrameTime() override;

    ofPoint getWindowPosition() override;
    ofPoint getWindowSize() override;
    ofPoint getScreenSize() override;

    void setFrameRate(float targetRate) override;
    void setWindowTitle(std::string title) override;

    int getWindowMode() override;

    void setFullscreen(bool fullscreen) override;
    void toggleFullscreen() override;

    void enableSetupScreen() override;
    void disableSetupScreen() override;

    // Makes this window the runner's window and GLUT's current window.
    void bind();
    // Ends the process with status 0; the runner's exit hook runs.
    void exitApp();

    // Microseconds the limiter sleeps when elapsedMillis passed since the
    // previous pass, or -1 when it does not sleep at all.
    int frameLimiterSleepMicros(int64_t elapsedMillis) const;
    // Frame timing of an idle pass that reads the clock at now seconds.
    void updateFrameTiming(float now);

    // GLUT callbacks, reached through the registry's forwarding functions.
    void display();
    void idle_cb();
    void setup_cb();
    void resize_cb(int w, int h);
    void keyboard_cb(unsigned char key, int x, int y);
    void keyboard_up_cb(unsigned char key, int x, int y);
    void special_key_cb(int key, int x, int y);
    void special_key_up_cb(int key, int x, int y);
    void mouse_cb(int button, int state, int x, int y);
    void motion_cb(int x, int y);
    void passive_motion_cb(int x, int y);

    std::string displayString;
    int windowMode = OF_WINDOW;
    bool bScreenModeChanged = true;
    float prevTimef = 0;
    int64_t frameCount = 0;  // 64 bits: no overflow in any run, so input is never cut off
    int lastButton = 0;
    bool bSetupScreenEnabled = true;
    bool bFrameRateLimited = false;
    int millisPerFrame = 0;
    int64_t prevMillis = 0;
    float frameRate = 60.0f;
    double lastFrameTime = 0.0;
    int requestedWidth = 0;
    int requestedHeight = 0;
    int windowedX = -1;
    int windowedY = -1;
    int windowWidth = 0;
    int windowHeight = 0;
    ofBaseApp* appPtr = nullptr;
    int framesSinceResize = 0;
    int windowId = 0;
    bool bHideBorders = false;

private:
    void chooseDisplayMode();
    void enterGameMode(int w, int h);
    void createWindow(int w, int h);
    void switchScreenMode();
    void clearToBackground(const float* color);
    // The application's key callback, then on the main window the key event.
    void deliverKey(int code, bool pressed, ofKeyEventArgs& record);
};
