#pragma once
// Moving the system mouse pointer on the desktop.
//
// The application speaks in terms of a main display and an absolute point on it,
// with (0, 0) at the top-left corner of the screen. On X11 the main display is the
// default screen of the display named by $DISPLAY; the connection is opened on first
// use. Without a usable X display every call fails quietly after one console line.
#include <cstdint>

struct CGPoint {
    float x = 0;
    float y = 0;
};

using CGDirectDisplayID = uint32_t;

enum CGError : int32_t {
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
};

CGPoint CGPointMake(float x, float y);

// The default screen of the X display, or 0 when no display could be opened.
CGDirectDisplayID CGMainDisplayID();

// Warps the pointer to `point` on `display` and waits until the server has done it,
// so it has moved before the frame goes on.
// Points outside the screen are clamped by the X server.
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
