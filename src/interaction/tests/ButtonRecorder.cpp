/*
 * Covers the screen with an input-only window on a connection of its own, grabs the pointer and
 * collects what the server delivers. The constructor sets this up; events() drains the queue into
 * the list and the motion extremes, so those are only as recent as its last call. The list grows
 * over the recorder's life and is not cleared between calls. Without a display it stays empty.
 */
#include "ButtonRecorder.h"

#include <algorithm>

namespace interactiontest {

ButtonRecorder::ButtonRecorder() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window, which has to cover the screen
    // exactly.
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, DisplayWidth(display_, screen),
                            DisplayHeight(display_, screen), 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attributes);
    // A grab needs a viewable window, so the mapping comes first.
    XMapRaised(display_, window_);
    XSync(display_, False);
    // A grab: every pointer event comes here, whatever window opens above.
    XGrabPointer(display_, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XSync(display_, False);
}

ButtonRecorder::~ButtonRecorder() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

const std::vector<ButtonEvent>& ButtonRecorder::events() {
    if (!display_) return events_;
    // The round trip brings events the server has already sent into the local queue, where
    // XPending counts them.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ButtonPress || e.type == ButtonRelease)
            events_.push_back(ButtonEvent{e.type == ButtonPress, e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root});
        if (e.type == MotionNotify) {
            ++moves_;
            minX_ = std::min(minX_, e.xmotion.x_root), maxX_ = std::max(maxX_, e.xmotion.x_root);
            minY_ = std::min(minY_, e.xmotion.y_root), maxY_ = std::max(maxY_, e.xmotion.y_root);
        }
    }
    return events_;
}

}  // namespace interactiontest
