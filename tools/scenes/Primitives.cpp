/*
 * Builds the solids and finds where a ray from the origin first enters one. The make functions
 * fill the shape and its bounds, then store the terms that do not depend on the ray. intersect
 * rejects by bounding sphere first and runs the exact test for the shape only on what remains.
 * Those stored terms go stale if a primitive's geometry is changed after it was made.
 */
#include "Primitives.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

// Half extents along x, y, z of a box with the given frame and half size.
Vec3 alignedHalfSize(const Frame3& f, Vec3 h) {
    // Absolute values add up the reach of all three axes whatever their signs. A box of half size
    // 100 by 100 turned 45 degrees in its plane reaches 0.707 * 100 + 0.707 * 100, about 141,
    // along each of the two axes.
    auto extent = [&](float ax, float ay, float az) { return std::fabs(ax) * h.x + std::fabs(ay) * h.y + std::fabs(az) * h.z; };
    return {extent(f.axisX.x, f.axisY.x, f.axisZ.x), extent(f.axisX.y, f.axisY.y, f.axisZ.y),
            extent(f.axisX.z, f.axisY.z, f.axisZ.z)};
}

// Must run after shape, points, extents and bounding sphere are set. The ray origin is zero, so
// the usual "origin minus a" is just -a.
void precompute(Primitive& p) {
    Primitive::FromSensor& k = p.pre;
    k.sphereC = dot(p.boundCentre, p.boundCentre) - p.boundRadius * p.boundRadius;
    const Vec3 ba = p.b - p.a, oa = -p.a;
    const float r2 = p.radius * p.radius;
    k.baba = dot(ba, ba);
    k.baoa = dot(ba, oa);
    // This is baba times (squared distance from the sensor to the axis line, minus r2), so it is
    // negative when the sensor lies within the endless cylinder.
    k.c = k.baba * dot(oa, oa) - k.baoa * k.baoa - r2 * k.baba;
    k.endA = dot(p.a, p.a) - r2;
    k.endB = dot(p.b, p.b) - r2;
    const Vec3 o = p.frame.toLocal(-p.centre);
    // The ellipsoid's origin is divided by its radii, which must therefore be non-zero; the box
    // keeps real units.
    k.origin = p.shape == Shape::Ellipsoid ? Vec3{o.x / p.extent.x, o.y / p.extent.y, o.z / p.extent.z} : o;
}

}  // namespace

Primitive makeCapsule(Vec3 a, Vec3 b, float radius) {
    Primitive p;
    p.shape = Shape::Capsule;
    p.a = a;
    p.b = b;
    p.radius = radius;
    p.boundCentre = (a + b) * 0.5f;
    p.boundRadius = length(b - a) * 0.5f + radius;
    const Vec3 r{radius, radius, radius};
    p.boxMin = Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r;
    p.boxMax = Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r;
    precompute(p);
    return p;
}

Primitive makeCylinder(Vec3 a, Vec3 b, float radius) {
    // The capsule's bounds also enclose the flat-ended solid, as its rims lie within half the
    // length plus the radius from the middle; they are just looser.
    Primitive p = makeCapsule(a, b, radius);
    p.shape = Shape::Cylinder;
    precompute(p);
    return p;
}

Primitive makeEllipsoid(Vec3 centre, const Frame3& frame, Vec3 radii) {
    Primitive p;
    p.shape = Shape::Ellipsoid;
    p.centre = centre;
    p.frame = frame;
    p.extent = radii;
    p.boundCentre = centre;
    p.boundRadius = std::max({radii.x, radii.y, radii.z});
    // These are the extents of the box around the ellipsoid, so for a turned frame the bounds may
    // be larger than the solid but never cut it.
    const Vec3 half = alignedHalfSize(frame, radii);
    p.boxMin = centre - half;
    p.boxMax = centre + half;
    precompute(p);
    return p;
}

Primitive makeBox(Vec3 centre, const Frame3& frame, Vec3 halfSize) {
    Primitive p;
    p.shape = Shape::Box;
    p.centre = centre;
    p.frame = frame;
    p.extent = halfSize;
    p.boundCentre = centre;
    p.boundRadius = length(halfSize);
    const Vec3 half = alignedHalfSize(frame, halfSize);
    p.boxMin = centre - half;
    p.boxMax = centre + half;
    precompute(p);
    return p;
}

namespace {

// Whether the ray meets the bounding sphere before tMax: the cheap rejection, without a root.
bool hitsSphere(const Primitive& p, Vec3 dir, float tMax) {
    // For a sphere of radius 100 at depth 2000 and dir (0, 0, 1), disc is 10000 and entry is at
    // 1900. With tMax 1950, beyond is 50 and 2500 < 10000 passes; with tMax 1850, beyond is 150
    // and 22500 fails.
    const float c = p.pre.sphereC;
    if (c <= 0) return true;  // the sensor is inside it
    const float a = dot(dir, dir), b = -dot(p.boundCentre, dir);
    const float disc = b * b - a * c;
    if (disc < 0 || b >= 0) return false;  // missed, or behind the sensor
    const float beyond = -b - a * tMax;      // near < tMax  <=>  beyond < sqrt(disc)
    return beyond < 0 || beyond * beyond < disc;
}

// Cylinder body, then either the end spheres (capsule) or the end discs (cylinder).
bool capsuleOrCylinder(const Primitive& p, Vec3 rd, float tMax, Hit* hit) {
    const Primitive::FromSensor& k = p.pre;
    const Vec3 ba = p.b - p.a;
    const float bard = dot(ba, rd), rdoa = -dot(rd, p.a), rdrd = dot(rd, rd);
    float best = tMax;
    bool found = false;
    Vec3 normal;
    const float a = k.baba * rdrd - bard * bard;
    // a vanishes for a ray along the axis and for a segment of no length. The body is then skipped
    // and the ends decide; the limit is relative, so it does not depend on the solid's size.
    if (a > 1e-12f * k.baba * rdrd) {
        const float b = k.baba * rdoa - k.baoa * bard;
        const float h = b * b - a * k.c;
        if (h >= 0) {
            const float t = (-b - std::sqrt(h)) / a;
            // y is the position along the axis scaled by baba: 0 at a, baba at b. Hits outside
            // that range belong to the ends.
            const float y = k.baoa + t * bard;
            if (t > 0 && t < best && y > 0 && y < k.baba) {
                best = t;
                found = true;
                normal = rd * t - (p.a + ba * (y / k.baba));
            }
        }
    }
    if (p.shape == Shape::Capsule) {
        // best carries over from the body, so an end replaces it only when nearer.
        for (int end = 0; end < 2; ++end) {
            const Vec3 centre = end ? p.b : p.a;
            const float b = -dot(centre, rd);
            const float h = b * b - rdrd * (end ? k.endB : k.endA);
            if (h < 0) continue;
            const float t = (-b - std::sqrt(h)) / rdrd;
            if (t > 0 && t < best) {
                best = t;
                found = true;
                normal = rd * t - centre;
            }
        }
    } else if (std::fabs(bard) > 1e-12f) {
        for (int end = 0; end < 2; ++end) {
            // Solves baoa + t * bard = 0 for the plane through a, or = baba for the one through b.
            // The distance test below then keeps only points within the disc.
            const float t = ((end ? k.baba : 0.0f) - k.baoa) / bard;
            if (t <= 0 || t >= best) continue;
            const Vec3 q = rd * t - (end ? p.b : p.a);
            if (dot(q, q) > p.radius * p.radius) continue;
            best = t;
            found = true;
            normal = end ? ba : -ba;
        }
    }
    if (!found) return false;
    hit->t = best;
    hit->normal = normalize(normal);
    if (dot(hit->normal, rd) > 0) hit->normal = -hit->normal;
    hit->local = Vec3{};
    return true;
}

bool ellipsoid(const Primitive& p, Vec3 rd, float tMax, Hit* hit) {
    const Vec3 inv{1 / p.extent.x, 1 / p.extent.y, 1 / p.extent.z};
    const Vec3 d = p.frame.toLocal(rd);
    const Vec3 os = p.pre.origin;
    // Dividing by the radii turns the ellipsoid into a unit sphere. The direction is scaled but
    // not normalised, so t stays the same as in the scene.
    const Vec3 ds{d.x * inv.x, d.y * inv.y, d.z * inv.z};
    const float a = dot(ds, ds), b = dot(os, ds), c = dot(os, os) - 1;
    const float h = b * b - a * c;
    if (h < 0) return false;
    const float t = (-b - std::sqrt(h)) / a;
    if (t <= 0 || t >= tMax) return false;
    const Vec3 l = Vec3{os.x * p.extent.x, os.y * p.extent.y, os.z * p.extent.z} + d * t;
    hit->t = t;
    hit->local = l;
    // The normal follows the gradient of the ellipsoid's equation, hence the division by the
    // squared radii; the hit point's own direction would be right only for a sphere.
    hit->normal = normalize(p.frame.toScene({l.x * inv.x * inv.x, l.y * inv.y * inv.y, l.z * inv.z * inv.z}));
    return true;
}

bool box(const Primitive& p, Vec3 rd, float tMax, Hit* hit) {
    const Vec3 o = p.pre.origin;
    const Vec3 d = p.frame.toLocal(rd);
    const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z}, ee[3] = {p.extent.x, p.extent.y, p.extent.z};
    // The ray is inside the box between the last entry into a pair of faces and the first exit
    // from one. Entries at 5, 8 and 2 with exits at 12, 15 and 20 give a hit at 8.
    float tNear = -1e30f, tFar = 1e30f;
    int axis = 0;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces never crosses them: it misses if it starts outside
        // them, and otherwise they set no limit.
        if (std::fabs(dd[i]) < 1e-12f) {
            if (std::fabs(oo[i]) > ee[i]) return false;
            continue;
        }
        const float t1 = (-ee[i] - oo[i]) / dd[i], t2 = (ee[i] - oo[i]) / dd[i];
        const float lo = std::min(t1, t2), hi = std::max(t1, t2);
        if (lo > tNear) {
            tNear = lo;
            axis = i;
            // The entry face looks against the ray, so its normal has the opposite sign to the
            // direction.
            sign = dd[i] > 0 ? -1.0f : 1.0f;
        }
        tFar = std::min(tFar, hi);
    }
    // tNear is not positive when the sensor is inside the box or the box is behind it; neither
    // counts as a hit.
    if (tNear > tFar || tNear <= 0 || tNear >= tMax) return false;
    Vec3 n{};
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    hit->t = tNear;
    hit->local = o + d * tNear;
    hit->normal = p.frame.toScene(n);
    return true;
}

}  // namespace

// dir need not be unit length: t and tMax are both measured in multiples of it. *hit is written
// only when the result is true, so a caller can keep its nearest hit while trying further
// primitives with a smaller tMax.
bool intersect(const Primitive& p, Vec3 dir, float tMax, Hit* hit) {
    if (!hitsSphere(p, dir, tMax)) return false;
    switch (p.shape) {
        case Shape::Capsule:
        case Shape::Cylinder: return capsuleOrCylinder(p, dir, tMax, hit);
        case Shape::Ellipsoid: return ellipsoid(p, dir, tMax, hit);
        case Shape::Box: return box(p, dir, tMax, hit);
    }
    return false;
}

}  // namespace scenes
