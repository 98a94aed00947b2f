#pragma once
// The primary monitor, looked up once and again every kMonitorRefreshCalls calls
// (monitors come and go), so that a frame does not wait on the X server each time.
#include "ScreenRect.h"

constexpr int kMonitorRefreshCalls = 60;

class MonitorCache {
public:
    // The primary monitor; `fallback` while none could be looked up (no X display).
    ScreenRect get(const ScreenRect& fallback);

private:
    ScreenRect rect_;
    bool known_ = false;
    int calls_ = 0;
};
