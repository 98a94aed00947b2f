/*
 * Presses or releases the left button by faking an event through XTEST, and returns false without
 * sending one when the display or the extension is absent.
 */
#include <X11/extensions/XTest.h>

#include <cstdio>

#include "DesktopButtons.h"
#include "X11Display.h"

namespace {

constexpr unsigned int kLeftButton = 1;

bool hasTestExtension(Display* display) {
    // Asked once per process, so the message appears at most once.
    static const bool present = [display] {
        int event = 0, error = 0, major = 0, minor = 0;
        const bool ok = XTestQueryExtension(display, &event, &error, &major, &minor);
        if (!ok) std::printf("Interaction mode: the X server has no XTEST extension: clicks are off\n");
        return ok;
    }();
    return present;
}

}  // namespace

bool setDesktopLeftButton(bool down) {
    Display* display = interactionDisplay();
    if (!display || !hasTestExtension(display)) return false;
    XTestFakeButtonEvent(display, kLeftButton, down ? True : False, CurrentTime);
    // The fake event is only queued until this sends it and waits for the server to process it.
    XSync(display, False);
    return true;
}
