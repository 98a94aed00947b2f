#include "Mirror.h"

#include <cmath>
#include <cstddef>

namespace usertracker {

// With x_real = (x / width - 0.5) * z * 2 tan(fovH / 2) (CameraModel), the flipped
// pixel gives -x_real - z * 2 tan(fovH / 2) / width.
Vec3 mirroredPoint(const Vec3& p, const CameraModel& camera) {
    const double xToZ = 2.0 * std::tan(camera.fovH / 2.0);
    return {static_cast<float>(-p.x - p.z * xToZ / camera.width), p.y, p.z};
}

std::array<float, 9> mirroredOrientation(const std::array<float, 9>& r) {
    std::array<float, 9> m = r;
    for (std::size_t i : {0u, 1u, 5u, 8u}) m[i] = -m[i];  // row x or column z, not both
    return m;
}

}  // namespace usertracker
