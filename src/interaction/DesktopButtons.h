#pragma once
// The system's left mouse button, pressed and released as a real mouse's would be
// (through the X server's test extension), at wherever the pointer is.

// False when there is no X display or it lacks the extension (said once on the
// console); the call then does nothing.
bool setDesktopLeftButton(bool down);
