#pragma once
// A rectangle of the desktop in root-window pixels, (0, 0) at the top-left corner.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A point on the desktop in root-window pixels, not rounded.
struct ScreenPoint {
    float x = 0;
    float y = 0;
};
