#pragma once
// Colour of a surface point under the room's light: textures for floor, walls and
// heads, diffuse light from a ceiling lamp, a soft fill from the sensor's side.
#include "Primitives.h"

namespace scenes {

struct Lighting {
    Vec3 lamp;          // position of the ceiling lamp
    float floorY = 0;   // for the skirting board
    float ambient = 0.32f, lampStrength = 0.75f, fill = 0.22f;
};

// point and normal in scene coordinates; view = the (unnormalised) ray direction.
Rgb shadeSurface(const Lighting& light, const Primitive* primitive, Surface surface, Rgb base, Vec3 point, Vec3 normal,
                 Vec3 local, Vec3 view);

}  // namespace scenes
