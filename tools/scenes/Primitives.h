#pragma once
// The solids scenes are made of, and ray intersection against them.
#include "Scene.h"
#include "Vec3.h"

namespace scenes {

// How a surface is coloured; the renderer's shading reads these.
enum class Surface : uint8_t {
    Plain,   // one colour
    Head,    // skin in front, hair on top and at the back, dark eyes
    Waist,   // `color` above the belt, `second` below it
    Floor, Wall, Ceiling,
};

enum class Shape : uint8_t { Capsule, Cylinder, Ellipsoid, Box };

struct Primitive {
    Shape shape = Shape::Capsule;
    Surface surface = Surface::Plain;
    uint8_t owner = 0;  // person id, 0 for the room and its furniture
    Rgb color, second;
    // Capsule: segment a-b with radius, rounded ends. Cylinder: the same with flat ends.
    // Ellipsoid and box: centre, local frame, half extents.
    Vec3 a, b;
    float radius = 0;
    Vec3 centre;
    Frame3 frame;
    Vec3 extent;
    float splitY = 0;  // Waist: the belt's height in the ellipsoid's frame
    // Bounding sphere and axis-aligned bounding box, filled by the make functions.
    Vec3 boundCentre;
    float boundRadius = 0;
    Vec3 boxMin, boxMax;
    float nearest = 0;  // renderer's use: no point of it is nearer to the sensor than this depth
    // Terms of the intersection that depend only on the shape, as every ray starts at
    // the sensor (the origin); filled by the make functions.
    struct FromSensor {
        float sphereC = 0;             // bounding sphere: |centre|^2 - radius^2
        float baba = 0, baoa = 0, c = 0, endA = 0, endB = 0;  // capsule and cylinder
        Vec3 origin;                   // ellipsoid (scaled to a unit sphere) and box: the sensor in the local frame
    } pre;
};

Primitive makeCapsule(Vec3 a, Vec3 b, float radius);
Primitive makeCylinder(Vec3 a, Vec3 b, float radius);
Primitive makeEllipsoid(Vec3 centre, const Frame3& frame, Vec3 radii);
Primitive makeBox(Vec3 centre, const Frame3& frame, Vec3 halfSize);

struct Hit {
    float t = 0;  // ray parameter: origin + dir * t
    Vec3 normal;  // unit, facing the ray
    Vec3 local;   // hit point in the primitive's frame (ellipsoid, box), for shading
};

// Nearest intersection of the ray from the sensor (the origin) along dir with t in
// (0, tMax); false when there is none.
bool intersect(const Primitive& p, Vec3 dir, float tMax, Hit* hit);

}  // namespace scenes
