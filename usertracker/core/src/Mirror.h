#pragma once
// A mirrored sensor (OpenNI's mirror on) hands out frames flipped left to right.
// The tracker works on the unmirrored view and hands its results back mirrored.
#include <array>
#include <cstdint>

#include "usertracker/Types.h"

namespace usertracker {

// A real-world point seen in the mirrored image: the point of the flipped pixel,
// x' = width - 1 - x, at the same depth.
Vec3 mirroredPoint(const Vec3& p, const CameraModel& camera);

// A joint's row-major rotation in the mirrored world. The reflection M (x flipped)
// of a rotation is no rotation; the one handed out keeps its x axis towards the
// person's own left and its y axis up, as the joints' names and positions do, so
// its z axis (x cross y) turns from the person's back to the front: M R diag(1, 1, -1).
std::array<float, 9> mirroredOrientation(const std::array<float, 9>& rotation);

}  // namespace usertracker
