#include "Camera.h"

#include <cmath>

namespace scenes {

double Camera::focalX() const { return width / (2 * std::tan(fovH / 2)); }
double Camera::focalY() const { return height / (2 * std::tan(fovV / 2)); }

Vec3 Camera::pixelRay(float i, float j) const {
    return {float((i - width / 2) / focalX()), float((height / 2 - j) / focalY()), 1.0f};
}

// Both conversions keep OpenNI's order of operations and precisions, so that they give
// the depth node's results to the last bit.
Vec3 Camera::toProjective(Vec3 p) const {
    const float coeffX = float(width / (std::tan(fovH / 2) * 2)), coeffY = float(height / (std::tan(fovV / 2) * 2));
    return {coeffX * p.x / p.z + float(width / 2), float(height / 2) - coeffY * p.y / p.z, p.z};
}

Vec3 Camera::toRealWorld(Vec3 p) const {
    const double xToZ = std::tan(fovH / 2) * 2, yToZ = std::tan(fovV / 2) * 2;
    return {float((double(p.x / float(width)) - 0.5) * p.z * xToZ), float((0.5 - double(p.y / float(height))) * p.z * yToZ),
            p.z};
}

}  // namespace scenes
