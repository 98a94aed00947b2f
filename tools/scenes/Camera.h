#pragma once
// The depth sensor's pinhole camera, with OpenNI's conventions: projective x, y in
// pixels (y down, pixel (i, j) looks exactly along projective (i, j)), z = depth in mm.
#include "Vec3.h"

namespace scenes {

struct Camera {
    int width = 640, height = 480;
    double fovH = 1.0144686, fovV = 0.7898090;

    double focalX() const;  // pixels per unit of x/z
    double focalY() const;

    // The ray through pixel (i, j), scaled so that its z component is 1: the ray
    // parameter of a hit is its depth.
    Vec3 pixelRay(float i, float j) const;
    // Exactly OpenNI's ConvertRealWorldToProjective / ConvertProjectiveToRealWorld.
    Vec3 toProjective(Vec3 realWorld) const;
    Vec3 toRealWorld(Vec3 projective) const;
};

}  // namespace scenes
