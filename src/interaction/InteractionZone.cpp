/*
 * Places the zone rectangle relative to the shoulder and maps a hand offset inside it linearly to
 * a monitor pixel.
 */
#include "InteractionZone.h"

#include <algorithm>
#include <cmath>

namespace {

// 0 at `from`, 1 at `to`, clamped; a non-number counts as 0.
float unitPosition(float value, float from, float to) {
    const float u = (value - from) / (to - from);
    if (!(u > 0.0f)) return 0.0f;
    return std::min(u, 1.0f);
}

}  // namespace

Zone zoneFor(const InteractionSettings& settings, Hand hand, float armLength) {
    const float scale = armLength / kReferenceArmLength;
    // Mirrors the zone for the left hand: with the defaults and a 0.65 m arm the right zone spans
    // x -0.15 to 0.35, the left -0.35 to 0.15.
    const float side = hand == Hand::Right ? 1.0f : -1.0f;
    const float centreX = side * settings.zoneOffsetX * scale;
    const float centreY = settings.zoneOffsetY * scale;
    const float halfWidth = 0.5f * settings.zoneWidth * scale;
    const float halfHeight = 0.5f * settings.zoneHeight * scale;
    return Zone{centreX - halfWidth, centreX + halfWidth, centreY - halfHeight, centreY + halfHeight};
}

ScreenPoint mapZoneToMonitor(const Zone& zone, const HandOffset& offset, const ScreenRect& monitor) {
    const float u = unitPosition(offset.x, zone.left, zone.right);
    // Passing top as the start flips the axis, since screen y grows downwards: with top 0.025 and
    // bottom -0.325, a hand at -0.15 gives 0.5.
    const float v = unitPosition(offset.y, zone.top, zone.bottom);
    // A width of 1920 gives offsets 0 to 1919; max keeps an empty monitor from going negative.
    const float lastX = static_cast<float>(std::max(monitor.width - 1, 0));
    const float lastY = static_cast<float>(std::max(monitor.height - 1, 0));
    return ScreenPoint{static_cast<float>(monitor.x) + u * lastX, static_cast<float>(monitor.y) + v * lastY};
}

float farthestCornerDistance(const Zone& zone) {
    const float x = std::max(std::fabs(zone.left), std::fabs(zone.right));
    const float y = std::max(std::fabs(zone.bottom), std::fabs(zone.top));
    return std::hypot(x, y);
}
