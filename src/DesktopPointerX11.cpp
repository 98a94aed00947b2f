// The desktop pointer on X11: XWarpPointer on the root window of a screen.
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DesktopPointer.h"

DesktopPointerConnection* DesktopPointerConnection::newest_ = nullptr;

namespace {

bool inWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (display && *display);
}

}  // namespace

DesktopPointerConnection::DesktopPointerConnection()
    : connection_("No X display: the system pointer cannot be moved"), previous_(newest_) {
    if (connection_.display() && inWaylandSession())
        std::printf("Wayland session: the pointer is moved through X, so it only reaches X (XWayland) windows; "
                    "log in to an X11 session to steer every window\n");
    newest_ = this;
}

DesktopPointerConnection::~DesktopPointerConnection() {
    // Connections usually end in reverse order of opening; one ended out of order is unlinked.
    DesktopPointerConnection** link = &newest_;
    while (*link && *link != this) link = &(*link)->previous_;
    if (*link) *link = previous_;
}

Display* DesktopPointerConnection::current() { return newest_ ? newest_->connection_.display() : nullptr; }

// A round trip costs some 20 us on a local server (bench_pointer_warp); a warp only
// flushed can land after a later move by the user or another client, which the next
// warp undoes.
void DesktopPointerConnection::warp(int screen, int x, int y) {
    Display* display = connection_.display();
    XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, x, y);
    if (screen == syncedScreen_ && x == syncedX_ && y == syncedY_) {
        XFlush(display);
        return;
    }
    XSync(display, False);
    syncedScreen_ = screen;
    syncedX_ = x;
    syncedY_ = y;
}

namespace {

// Display ids are screen numbers plus one, so that 0 names no display.
int screenOf(Display* display, CGDirectDisplayID id) {
    if (id == 0 || static_cast<int>(id) > ScreenCount(display)) return -1;
    return static_cast<int>(id) - 1;
}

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
    Display* display = DesktopPointerConnection::current();
    if (!display) return 0;
    return static_cast<CGDirectDisplayID>(DefaultScreen(display)) + 1;
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID id, CGPoint point) {
    DesktopPointerConnection* connection = DesktopPointerConnection::newest();
    Display* display = DesktopPointerConnection::current();
    if (!display) return kCGErrorFailure;
    const int screen = screenOf(display, id);
    if (screen < 0) return kCGErrorFailure;
    connection->warp(screen, toPixel(point.x), toPixel(point.y));
    return kCGErrorSuccess;
}
