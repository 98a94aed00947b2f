/*
 * Ties an X display connection to an object's lifetime; a failed open leaves null, which the
 * destructor skips.
 */
#include "X11Connection.h"

#include <X11/Xlib.h>

#include <cstdio>

X11Connection::X11Connection(const char* whenMissing) : display_(XOpenDisplay(nullptr)) {
    if (!display_) std::printf("%s\n", whenMissing);
}

X11Connection::~X11Connection() {
    if (display_) XCloseDisplay(display_);
}
