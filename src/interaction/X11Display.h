#pragma once
// The interaction mode's own connection to the X server named by $DISPLAY,
// opened on first use and closed at exit; null (said once on the console) when
// there is no display.
#include <X11/Xlib.h>

Display* interactionDisplay();
