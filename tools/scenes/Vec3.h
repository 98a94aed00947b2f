#pragma once
// Small 3-vector for scene geometry: millimetres, x right, y up, z away from the sensor.
#include <cmath>

namespace scenes {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// An orthonormal frame; columns are the local axes expressed in scene coordinates.
struct Frame3 {
    Vec3 axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};
    Vec3 toLocal(Vec3 v) const { return {dot(v, axisX), dot(v, axisY), dot(v, axisZ)}; }
    Vec3 toScene(Vec3 v) const { return axisX * v.x + axisY * v.y + axisZ * v.z; }
};

// Rotation about the vertical axis; yaw 0 keeps the axes, positive turns +z towards +x.
inline Frame3 yawFrame(float yawRadians) {
    const float c = std::cos(yawRadians), s = std::sin(yawRadians);
    return Frame3{{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

// Rodrigues' rotation of v about the unit axis k.
inline Vec3 rotateAbout(Vec3 v, Vec3 k, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace scenes
