#pragma once

namespace hp {

// True when an X server answers on DISPLAY. Keeps that connection open for
// the life of the process.
bool displayAvailable();

// Opens a double-buffered RGBA window with alpha and depth at (x, y) and makes
// it GLUT's current window, initialising GLUT on first use. Returns GLUT's
// window id. The window is shown once GLUT's events have been processed.
int openGlutTestWindow(int width, int height, int x = 0, int y = 0);

// Viewport and orthographic projection of the current window, width by height
// pixels: one unit a pixel, origin at the top left, depth -1 to 1.
void usePixelProjection(int width, int height);

// Processes pending GLUT events `rounds` times, pausing a few milliseconds
// between rounds so that the X server can map and resize windows.
void pumpGlutEvents(int rounds = 10);

} // namespace hp
