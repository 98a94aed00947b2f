#pragma once

// Removes the title bar and frame that the window manager draws around GLUT's
// current window (Motif window-manager hints on X11). Without a window manager
// there is nothing to remove and the hint is simply kept on the window.
void of_glutHideBorders();
