#include "ofGlutBorders.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The _MOTIF_WM_HINTS property: flags, functions, decorations, input mode, status.
struct MotifWmHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long motifHintsDecorations = 1ul << 1;

} // namespace

void of_glutHideBorders() {
    // GLUT makes its current window the current GLX drawable.
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return;
    }
    MotifWmHints hints = {motifHintsDecorations, 0, 0, 0, 0};
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, drawable, property, property, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), sizeof(hints) / sizeof(long));
    XFlush(display);
}
