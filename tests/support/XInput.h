#pragma once

#include <X11/X.h>

namespace hp {

// Real input through the XTest extension, on a connection of its own to the
// display named by DISPLAY. Every call is flushed to the server at once.
// False when there is no display or no XTest.
bool fakeKey(KeySym key, bool press);
bool fakeKeyTap(KeySym key);
bool fakeButton(unsigned int button, bool press);  // X numbering: 1 left, 2 middle, 3 right
bool fakePointerMove(int screenX, int screenY);

// Root-window origin of the window of the current GL context.
bool currentWindowOrigin(int& x, int& y);

} // namespace hp
