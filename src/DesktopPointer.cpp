/*
 * Moves the X11 pointer behind display-and-point calls. Each call that needs the server goes
 * through one shared connection, opened by whichever comes first. CGMainDisplayID hands out a
 * screen number plus one, and CGDisplayMoveCursorToPoint turns it back into a screen, rounds the
 * point to a pixel and warps there. Without a display the first returns 0 and the second reports
 * failure.
 */
#include "DesktopPointer.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>

namespace {

// One connection for the whole process, opened on first use and closed at exit.
class PointerConnection {
public:
    ~PointerConnection() {
        if (display_) XCloseDisplay(display_);
    }

    Display* get() {
        if (!tried_) {
            // Set before opening, so a failed attempt is neither repeated nor reported again.
            tried_ = true;
            display_ = XOpenDisplay(nullptr);
            if (!display_) std::printf("No X display: the system pointer cannot be moved\n");
        }
        return display_;
    }

private:
    Display* display_ = nullptr;
    bool tried_ = false;
};

PointerConnection& connection() {
    static PointerConnection instance;
    return instance;
}

// Display ids are screen numbers plus one, so that 0 names no display.
int screenOf(Display* display, CGDirectDisplayID id) {
    if (id == 0 || static_cast<int>(id) > ScreenCount(display)) return -1;
    return static_cast<int>(id) - 1;
}

// The X protocol carries pointer coordinates as 16-bit signed values, so larger ones are clamped
// rather than left to wrap: 40000 becomes 32767. Infinities and NaN become 0.
int toPixel(float v) {
    if (!std::isfinite(v)) return 0;
    if (v < -32768.0f) return -32768;
    if (v > 32767.0f) return 32767;
    return static_cast<int>(std::lround(v));
}

}  // namespace

CGPoint CGPointMake(float x, float y) {
    CGPoint p;
    p.x = x;
    p.y = y;
    return p;
}

CGDirectDisplayID CGMainDisplayID() {
    Display* display = connection().get();
    if (!display) return 0;
    return static_cast<CGDirectDisplayID>(DefaultScreen(display)) + 1;
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID id, CGPoint point) {
    Display* display = connection().get();
    if (!display) return kCGErrorFailure;
    int screen = screenOf(display, id);
    if (screen < 0) return kCGErrorFailure;
    // With None as the source window the move is unconditional, and the target is relative to the
    // root window's corner.
    XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, toPixel(point.x),
                 toPixel(point.y));
    // Sends the buffered request and waits until the server has processed it.
    XSync(display, False);
    return kCGErrorSuccess;
}
