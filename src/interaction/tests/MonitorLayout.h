/*
 * Registers made-up monitors with the server over a connection of its own and remembers their
 * names, by which the destructor deletes them again. add() needs an open display, so ok() has to
 * be true before it is called.
 */
#pragma once
// Monitors made up on the X server (XRandR) for one test, gone again after it.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

namespace interactiontest {

class MonitorLayout {
public:
    MonitorLayout() : display_(XOpenDisplay(nullptr)) {}
    ~MonitorLayout() {
        for (Atom name : added_) XRRDeleteMonitor(display_, DefaultRootWindow(display_), name);
        if (display_) {
            XSync(display_, False);
            XCloseDisplay(display_);
        }
    }
    bool ok() const { return display_ != nullptr; }

    void add(const char* name, int x, int y, int width, int height, bool primary) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, 0);
        monitor->name = XInternAtom(display_, name, False);
        monitor->primary = primary;
        monitor->x = x, monitor->y = y, monitor->width = width, monitor->height = height;
        // The physical size is in millimetres: 800 pixels become 200 mm, about 100 dots per inch.
        monitor->mwidth = width / 4, monitor->mheight = height / 4;
        XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
        added_.push_back(monitor->name);
        XRRFreeMonitors(monitor);
        // Waits until the server has taken in the monitor, so that clients on other connections
        // find it from here on.
        XSync(display_, False);
    }

private:
    Display* display_;
    std::vector<Atom> added_;
};

}  // namespace interactiontest
