/*
 * Sends synthetic keys, buttons and pointer moves through the XTest extension, and focuses, closes
 * or locates the window of the current GL context. Input goes over a connection of its own, opened
 * on first use and then shared, so DISPLAY must be final by then. The window functions also need a
 * current GL context.
 */
#include "XInput.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace hp {

namespace {

Display* inputDisplay() {
    static Display* display = nullptr;
    // Remembers a failed attempt too, so later calls return null at once instead of connecting
    // again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display != nullptr && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
            XCloseDisplay(display);
            display = nullptr;
        }
    }
    return display;
}

bool flushed(Display* display) {
    // Returns once the server has processed the request; the receiving program may not have
    // reacted yet. False keeps queued events.
    XSync(display, False);
    return true;
}

} // namespace

bool fakeKey(unsigned long keySym, bool press) {
    Display* display = inputDisplay();
    if (display == nullptr) {
        return false;
    }
    const KeyCode code = XKeysymToKeycode(display, keySym);
    // No key of the current keyboard mapping produces this symbol.
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    return flushed(display);
}

bool fakeKeyTap(unsigned long keySym) {
    return fakeKey(keySym, true) && fakeKey(keySym, false);
}

bool fakeButton(unsigned int button, bool press) {
    Display* display = inputDisplay();
    if (display == nullptr) {
        return false;
    }
    XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
    return flushed(display);
}

bool fakePointerMove(int screenX, int screenY) {
    Display* display = inputDisplay();
    if (display == nullptr) {
        return false;
    }
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
    return flushed(display);
}

bool focusCurrentWindow() {
    Display* display = inputDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return false;
    }
    // Window ids are valid across connections, so the GL window can be named here. It must be
    // viewable, or the server answers with a BadMatch error.
    XSetInputFocus(display, drawable, RevertToPointerRoot, CurrentTime);
    return flushed(display);
}

bool requestClose() {
    Display* display = inputDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return false;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = drawable;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, as a window
    // manager's close request does.
    XSendEvent(display, drawable, False, NoEventMask, &event);
    return flushed(display);
}

bool currentWindowOrigin(int& x, int& y) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return false;
    }
    Window child = 0;
    // Maps the window's corner (0, 0) to root coordinates, the ones fakePointerMove takes.
    return XTranslateCoordinates(display, drawable, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

} // namespace hp
