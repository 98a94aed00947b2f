/*
 * Looks the monitor up on one call in sixty; after one success the fallback is no longer returned.
 */
#include "MonitorCache.h"

#include "DesktopMonitor.h"

ScreenRect MonitorCache::get(const ScreenRect& fallback) {
    if (calls_ == 0) {
        if (desktopPrimaryMonitor(rect_)) known_ = true;
    }
    calls_ = (calls_ + 1) % kMonitorRefreshCalls;
    return known_ ? rect_ : fallback;
}
