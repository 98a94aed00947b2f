#include "LimbLine.h"

#include <cmath>

#include "VecMath.h"

namespace usertracker {

LimbOnLine limbOnLine(const Vec3& root, const Vec3& axisPoint, const Vec3& towardsRoot, float innerLength,
                      float outerLength, float maxBehindAxisPoint) {
    // Points axisPoint + towardsRoot * t an inner segment's length from the root:
    // t^2 + 2 b t + c = 0.
    const Vec3 offset = axisPoint - root;
    const float b = dot(offset, towardsRoot), c = dot(offset, offset) - innerLength * innerLength;
    const float discriminant = b * b - c;
    LimbOnLine out;
    if (discriminant < 0) return out;  // the line passes farther from the root than the segment reaches
    // Of the two, the middle joint whose end lies nearest behind the visible end.
    const float root1 = -b - std::sqrt(discriminant), root2 = -b + std::sqrt(discriminant);
    for (float t : {root2, root1}) {
        const float endAt = t - outerLength;
        if (t <= 0 || endAt > maxBehindAxisPoint) continue;
        out.found = true;
        out.middle = axisPoint + towardsRoot * t;
        out.end = axisPoint + towardsRoot * endAt;
        return out;
    }
    return out;
}

}  // namespace usertracker
