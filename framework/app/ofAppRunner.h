#pragma once

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofEvents.h"

// The running application, owned by the runner once ofRunApp has it.
extern ofBaseApp* OFSAptr;
// The bound window: set while a window is set up, rebound by every window callback.
extern ofAppBaseWindow* window;
// The core events, fired beside the application's callbacks.
extern ofCoreEvents ofEvents;
// The argument record passed with the exit event.
extern ofEventArgs voidEventArgs;

// Registers a GLUT window (at most three) and has it create its OpenGL context.
void ofSetupOpenGL(ofAppBaseWindow* windowPtr, int w, int h, int screenMode);

// Takes ownership of app, prepares every registered window and enters the
// main loop. Never returns: the process ends through exit().
void ofRunApp(ofBaseApp* app);

// The exit sequence: closes the media libraries, ends and deletes the application.
// The window runs it itself before calling exit(), while everything the
// application uses still exists (objects made at first use, after the hook was
// registered, are destroyed before it by the C library; modules OpenNI loaded
// likewise); as the process-exit hook it covers every other exit(). Runs once.
void ofExitCallback();

// Size of the bound window as last known (creation, resize, setWindowShape);
// 0 before any window is set up.
int ofGetWidth();
int ofGetHeight();
// Size of the screen, asked of GLUT each time.
int ofGetScreenWidth();
int ofGetScreenHeight();
