#pragma once
// A limb's middle joint on the line of its outer segment: the elbow lies on the
// forearm's axis, an upper arm's length from the shoulder. Where the sensor's
// readings of a forearm end early (nearer than its working range), the hand lies
// on along that line, a forearm's length beyond the elbow.
#include "usertracker/Types.h"

namespace usertracker {

struct LimbOnLine {
    bool found = false;
    Vec3 middle;  // the elbow
    Vec3 end;     // the hand
};

// axisPoint and towardsRoot: a point of the outer segment's axis near its visible end
// and the axis direction back towards the limb's root. The end lies at most
// maxBehindAxisPoint back from axisPoint along the axis (it is the segment's end).
LimbOnLine limbOnLine(const Vec3& root, const Vec3& axisPoint, const Vec3& towardsRoot, float innerLength,
                      float outerLength, float maxBehindAxisPoint);

}  // namespace usertracker
