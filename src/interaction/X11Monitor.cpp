/*
 * Finds the primary monitor's rectangle through XRandR and falls back to the whole default screen
 * when no monitor can be listed; it fails only without a display, and then leaves rect untouched.
 */
#include <X11/extensions/Xrandr.h>

#include "DesktopMonitor.h"
#include "X11Display.h"

namespace {

bool hasMonitors(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    // Monitor objects came with RandR 1.5, so an older server must not be sent the request.
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

bool primaryOf(Display* display, ScreenRect& rect) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors) return false;
    // The first monitor stands in when none is marked primary.
    const XRRMonitorInfo* chosen = count > 0 ? &monitors[0] : nullptr;
    for (int i = 0; i < count; ++i)
        if (monitors[i].primary) chosen = &monitors[i];
    if (chosen) rect = ScreenRect{chosen->x, chosen->y, chosen->width, chosen->height};
    // The list is freed only after the chosen entry, which points into it, has been copied.
    XRRFreeMonitors(monitors);
    return chosen != nullptr;
}

}  // namespace

bool desktopPrimaryMonitor(ScreenRect& rect) {
    Display* display = interactionDisplay();
    if (!display) return false;
    if (hasMonitors(display) && primaryOf(display, rect)) return true;
    const int screen = DefaultScreen(display);
    rect = ScreenRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    return true;
}
