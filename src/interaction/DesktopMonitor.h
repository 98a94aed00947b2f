#pragma once
// The desktop's primary monitor. On a desktop of several monitors the pointer's
// target is this one monitor's rectangle, not the whole root window.
#include "ScreenRect.h"

// The primary monitor in root-window pixels (XRandR); the first monitor when none
// is primary; the whole screen without XRandR monitors. False, with `rect`
// unchanged, when there is no X display.
bool desktopPrimaryMonitor(ScreenRect& rect);
