/*
 * Picks a colour for a surface point and scales it by the light that reaches it. shadeSurface
 * chooses the pigment by surface kind, with the floor pattern taken from the scene position and
 * the face from head-local coordinates. It then sums ambient, lamp and fill light into a single
 * factor.
 */
#include "Shading.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

Rgb scaled(Rgb c, float k) {
    // Capped before the cast, as strong light can push k above 1: 200 at k = 1.5 gives 300.5,
    // stored as 255.
    auto ch = [k](uint8_t v) { return uint8_t(std::min(255.0f, v * k + 0.5f)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Wooden planks along z, 160 mm wide, with dark joints and a little grain.
Rgb floorColor(Rgb base, Vec3 p) {
    const float across = p.x / 160.0f;
    const int plank = int(std::floor(across));
    // Shifts each plank by its own 0 to 1199 mm, so that the end joints of neighbouring planks
    // rarely line up.
    const float offset = float(hashNoise(7, 0, uint32_t(plank + 100000), 0) % 1200);
    const float along = (p.z + offset) / 1200.0f;
    const float plankShade = 0.88f + 0.2f * uniformNoise(11, 0, uint32_t(plank + 100000), uint32_t(std::floor(along)));
    const bool joint = across - plank < 0.025f || along - std::floor(along) < 0.006f;
    const float grain = 1.0f + 0.04f * std::sin(p.z * 0.021f + plank * 1.7f + std::sin(p.z * 0.003f) * 3);
    return scaled(base, joint ? 0.55f : plankShade * grain);
}

Rgb headColor(const Primitive& head, Rgb skin, Vec3 l) {
    const Vec3 u{l.x / head.extent.x, l.y / head.extent.y, l.z / head.extent.z};
    // The limit is 0.3 + 0.6 * u.z, in units of the head's extent: 0.9 at u.z = 1, but -0.3 at u.z
    // = -1.
    if (u.y - 0.6f * u.z > 0.3f) return head.second;  // hair: high at the front, low at the back
    const bool eye = u.z > 0.75f && std::fabs(u.y - 0.12f) < 0.08f && std::fabs(std::fabs(u.x) - 0.34f) < 0.11f;
    if (eye) return Rgb{40, 30, 28};
    const bool mouth = u.z > 0.8f && std::fabs(u.y + 0.42f) < 0.05f && std::fabs(u.x) < 0.22f;
    if (mouth) return scaled(skin, 0.7f);
    return skin;
}

}  // namespace

Rgb shadeSurface(const Lighting& light, const Primitive* primitive, Surface surface, Rgb base, Vec3 point, Vec3 normal,
                 Vec3 local, Vec3 view) {
    Rgb color = base;
    switch (surface) {
        case Surface::Plain: break;
        case Surface::Head: color = headColor(*primitive, base, local); break;
        case Surface::Waist: color = local.y > primitive->splitY ? base : primitive->second; break;
        case Surface::Floor: color = floorColor(base, point); break;
        case Surface::Wall:
            if (point.y < light.floorY + 90) color = Rgb{236, 234, 228};
            break;
        case Surface::Ceiling: break;
    }
    const Vec3 toLamp = light.lamp - point;
    const float distance = length(toLamp);
    const float lambert = std::max(0.0f, dot(normal, toLamp) / distance);
    // Lamp light halves at 3500 mm and falls to a fifth at 7000 mm.
    const float falloff = 1.0f / (1.0f + (distance / 3500.0f) * (distance / 3500.0f));
    // view runs from the sensor to the surface, hence the minus sign.
    const float facing = std::max(0.0f, -dot(normal, view) / length(view));
    const float bounce = surface == Surface::Ceiling ? 0.3f : 0.0f;  // light coming back up from the room
    const float k = light.ambient + bounce + light.lampStrength * lambert * falloff * 1.6f + light.fill * facing;
    return scaled(color, k);
}

}  // namespace scenes
