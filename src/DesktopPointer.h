#pragma once
// Moving the system mouse pointer on the desktop.
//
// The application speaks in terms of a main display and an absolute point on it,
// with (0, 0) at the top-left corner of the screen. On X11 the main display is the
// default screen of the display named by $DISPLAY. The calls go through the
// connection a DesktopPointerConnection holds open; the application owns it, so it
// is closed when the application is destroyed, not by the C library's teardown at
// some point after or before. Without an open connection every call fails quietly.
#include <cstdint>

#include "X11Connection.h"

struct CGPoint {
    float x = 0;
    float y = 0;
};

using CGDirectDisplayID = uint32_t;

enum CGError : int32_t {
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
};

// Opens the connection the pointer calls use, for its lifetime; the newest one
// alive is used. Without a usable X display it says so in one console line.
class DesktopPointerConnection {
public:
    DesktopPointerConnection();
    ~DesktopPointerConnection();
    DesktopPointerConnection(const DesktopPointerConnection&) = delete;
    DesktopPointerConnection& operator=(const DesktopPointerConnection&) = delete;

    bool isOpen() const { return connection_.display() != nullptr; }

    // The connection the calls use now, or null.
    static _XDisplay* current();
    static DesktopPointerConnection* newest() { return newest_; }

    // Warps the pointer to pixel (x, y) of `screen`. It waits for the server only when
    // that pixel differs from the last one it waited for on this connection: a still
    // hand costs no round trip per frame, while its warp is still sent (flushed), so
    // a pointer the user has moved meanwhile is put back.
    void warp(int screen, int x, int y);

private:
    X11Connection connection_;
    int syncedScreen_ = -1;  // -1: no warp waited for yet
    int syncedX_ = 0;
    int syncedY_ = 0;
    DesktopPointerConnection* previous_;
    static DesktopPointerConnection* newest_;
};

CGPoint CGPointMake(float x, float y);

// The default screen of the X display, or 0 when no connection is open.
CGDirectDisplayID CGMainDisplayID();

// Warps the pointer to `point` on `display`. When the point's pixel is a new one it
// waits until the server has done it, so it has moved before the frame goes on (and
// before anyone else moves it); a warp to the pixel of the last one is only sent.
// Points outside the screen are clamped by the X server.
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
