#pragma once
// The interaction zone: a rectangle in the plane of the body, in front of the
// steering hand's shoulder, that maps to the whole primary monitor. Its size and
// place scale with the user's arm, so every corner stays within reach whether the
// user stands or sits, near the sensor or far.
#include "InteractionSettings.h"
#include "ScreenRect.h"

enum class Hand { Left, Right };

// Metres from the shoulder: x towards the user's right, y up.
struct Zone {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// The hand's offset from its own shoulder in the user's frame, metres: x towards
// the user's right, y up, reach towards the screen.
struct HandOffset {
    float x = 0, y = 0, reach = 0;
};

// The zone of `hand` for an arm of `armLength` metres.
Zone zoneFor(const InteractionSettings& settings, Hand hand, float armLength);

// The screen point of a hand offset: the zone's left edge to the monitor's left
// edge, its top to the top; outside the zone clamped to the monitor's last pixel.
ScreenPoint mapZoneToMonitor(const Zone& zone, const HandOffset& offset, const ScreenRect& monitor);

// Shoulder to zone corner, the farthest one, in metres: the zone is within reach
// when this is shorter than the arm.
float farthestCornerDistance(const Zone& zone);
