// OpenNI 1.5's projective <-> real-world conversion, reproduced exactly:
//   x_real = (x_proj / width - 0.5) * z * 2 tan(fovH / 2)
//   y_real = (0.5 - y_proj / height) * z * 2 tan(fovV / 2)
#include <cmath>

#include "usertracker/Types.h"

namespace usertracker {

Vec3 CameraModel::toRealWorld(const Vec3& p) const {
    const double xToZ = 2.0 * std::tan(fovH / 2.0);
    const double yToZ = 2.0 * std::tan(fovV / 2.0);
    Vec3 r;
    r.x = static_cast<float>((p.x / width - 0.5) * p.z * xToZ);
    r.y = static_cast<float>((0.5 - p.y / height) * p.z * yToZ);
    r.z = p.z;
    return r;
}

Vec3 CameraModel::toProjective(const Vec3& r) const {
    if (r.z == 0.0f) return {0, 0, 0};  // no projection for a point in the sensor plane
    const double coeffX = width / (2.0 * std::tan(fovH / 2.0));
    const double coeffY = height / (2.0 * std::tan(fovV / 2.0));
    Vec3 p;
    p.x = static_cast<float>(coeffX * r.x / r.z + width / 2.0);
    p.y = static_cast<float>(height / 2.0 - coeffY * r.y / r.z);
    p.z = r.z;
    return p;
}

}  // namespace usertracker
