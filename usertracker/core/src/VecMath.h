/*
 * Does plain arithmetic on Vec3 values and returns new ones; length, distance, normalized and lerp
 * build on the operators and dot defined above them.
 */
#pragma once
// Small vector helpers used throughout the tracker.
#include <cmath>

#include "usertracker/Types.h"

namespace usertracker {

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline float distance(const Vec3& a, const Vec3& b) { return length(a - b); }
inline Vec3 normalized(const Vec3& a, const Vec3& fallback) {
    float len = length(a);
    // A length of 1e-6 or less, or a NaN one, gives no usable direction, so fallback comes back
    // exactly as passed, not scaled to unit length.
    return len > 1e-6f ? a * (1.0f / len) : fallback;
}
// t is not clamped: 0.5 gives the midpoint, 2 goes beyond b.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline bool isFinite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace usertracker
