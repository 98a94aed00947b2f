#pragma once

// Key symbols are X11 KeySym values (XK_ constants of <X11/keysym.h>).

namespace hp {

// Real input through the XTest extension, on a connection of its own to the
// display named by DISPLAY. Every call is flushed to the server at once.
// False when there is no display or no XTest.
bool fakeKey(unsigned long keySym, bool press);
bool fakeKeyTap(unsigned long keySym);
bool fakeButton(unsigned int button, bool press);  // X numbering: 1 left, 2 middle, 3 right
bool fakePointerMove(int screenX, int screenY);

// Gives the keyboard focus to the window of the current GL context, so that
// fake keys reach it wherever the pointer is.
bool focusCurrentWindow();

// Asks the window of the current GL context to close, as a window manager's
// close button does (WM_DELETE_WINDOW).
bool requestClose();

// Root-window origin of the window of the current GL context.
bool currentWindowOrigin(int& x, int& y);

} // namespace hp
