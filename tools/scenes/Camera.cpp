#include "Camera.h"

#include <cmath>

namespace scenes {

double Camera::focalX() const { return width / (2 * std::tan(fovH / 2)); }
double Camera::focalY() const { return height / (2 * std::tan(fovV / 2)); }

Vec3 Camera::pixelRay(float i, float j) const {
    return {float((i - width / 2) / focalX()), float((height / 2 - j) / focalY()), 1.0f};
}

Vec3 Camera::toProjective(Vec3 p) const {
    return {float(focalX() * p.x / p.z + width / 2), float(height / 2 - focalY() * p.y / p.z), p.z};
}

Vec3 Camera::toRealWorld(Vec3 p) const {
    return {float((p.x - width / 2) * p.z / focalX()), float((height / 2 - p.y) * p.z / focalY()), p.z};
}

}  // namespace scenes
