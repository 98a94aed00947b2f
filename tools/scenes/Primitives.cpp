#include "Primitives.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

// Half extents along x, y, z of a box with the given frame and half size.
Vec3 alignedHalfSize(const Frame3& f, Vec3 h) {
    auto extent = [&](float ax, float ay, float az) { return std::fabs(ax) * h.x + std::fabs(ay) * h.y + std::fabs(az) * h.z; };
    return {extent(f.axisX.x, f.axisY.x, f.axisZ.x), extent(f.axisX.y, f.axisY.y, f.axisZ.y),
            extent(f.axisX.z, f.axisY.z, f.axisZ.z)};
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
    return p;
}

Primitive makeCylinder(Vec3 a, Vec3 b, float radius) {
    Primitive p = makeCapsule(a, b, radius);
    p.shape = Shape::Cylinder;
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
    const Vec3 half = alignedHalfSize(frame, radii);
    p.boxMin = centre - half;
    p.boxMax = centre + half;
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
    return p;
}

namespace {

// Smallest positive root of the sphere test, or false; used as the cheap rejection.
bool hitsSphere(Vec3 origin, Vec3 dir, Vec3 centre, float radius, float tMax) {
    const Vec3 oc = origin - centre;
    const float a = dot(dir, dir);
    const float b = dot(oc, dir);
    const float c = dot(oc, oc) - radius * radius;
    const float disc = b * b - a * c;
    if (disc < 0) return false;
    const float far = (-b + std::sqrt(disc)) / a;
    const float near = (-b - std::sqrt(disc)) / a;
    return far > 0 && near < tMax;
}

bool capsule(const Primitive& p, Vec3 ro, Vec3 rd, float tMax, Hit* hit) {
    // Cylinder body, then the two end spheres.
    const Vec3 ba = p.b - p.a;
    const Vec3 oa = ro - p.a;
    const float baba = dot(ba, ba), bard = dot(ba, rd), baoa = dot(ba, oa);
    const float rdoa = dot(rd, oa), oaoa = dot(oa, oa), rdrd = dot(rd, rd);
    const float r2 = p.radius * p.radius;
    float best = tMax;
    bool found = false;
    Vec3 axisPoint;
    const float a = baba * rdrd - bard * bard;
    if (a > 1e-12f * baba * rdrd) {
        const float b = baba * rdoa - baoa * bard;
        const float c = baba * oaoa - baoa * baoa - r2 * baba;
        const float h = b * b - a * c;
        if (h >= 0) {
            const float t = (-b - std::sqrt(h)) / a;
            const float y = baoa + t * bard;
            if (t > 0 && t < best && y > 0 && y < baba) {
                best = t;
                found = true;
                axisPoint = p.a + ba * (y / baba);
            }
        }
    }
    for (const Vec3& end : {p.a, p.b}) {
        const Vec3 oc = ro - end;
        const float b = dot(oc, rd);
        const float c = dot(oc, oc) - r2;
        const float h = b * b - rdrd * c;
        if (h < 0) continue;
        const float t = (-b - std::sqrt(h)) / rdrd;
        if (t > 0 && t < best) {
            best = t;
            found = true;
            axisPoint = end;
        }
    }
    if (!found) return false;
    hit->t = best;
    hit->normal = normalize(ro + rd * best - axisPoint);
    hit->local = Vec3{};
    return true;
}

// The side as for a capsule; the ends are discs.
bool cylinder(const Primitive& p, Vec3 ro, Vec3 rd, float tMax, Hit* hit) {
    const Vec3 ba = p.b - p.a;
    const Vec3 oa = ro - p.a;
    const float baba = dot(ba, ba), bard = dot(ba, rd), baoa = dot(ba, oa);
    const float r2 = p.radius * p.radius;
    float best = tMax;
    bool found = false;
    const float a = baba * dot(rd, rd) - bard * bard;
    if (a > 1e-12f * baba * dot(rd, rd)) {
        const float b = baba * dot(rd, oa) - baoa * bard;
        const float c = baba * dot(oa, oa) - baoa * baoa - r2 * baba;
        const float h = b * b - a * c;
        if (h >= 0) {
            const float t = (-b - std::sqrt(h)) / a;
            const float y = baoa + t * bard;
            if (t > 0 && t < best && y > 0 && y < baba) {
                best = t;
                found = true;
                hit->normal = normalize(ro + rd * t - (p.a + ba * (y / baba)));
            }
        }
    }
    if (std::fabs(bard) > 1e-12f) {
        for (int end = 0; end < 2; ++end) {
            const float t = ((end ? baba : 0.0f) - baoa) / bard;
            if (t <= 0 || t >= best) continue;
            const Vec3 q = ro + rd * t - (end ? p.b : p.a);
            if (dot(q, q) > r2) continue;
            best = t;
            found = true;
            hit->normal = normalize(end ? ba : -ba);
        }
    }
    if (!found) return false;
    hit->t = best;
    if (dot(hit->normal, rd) > 0) hit->normal = -hit->normal;
    hit->local = Vec3{};
    return true;
}

bool ellipsoid(const Primitive& p, Vec3 ro, Vec3 rd, float tMax, Hit* hit) {
    const Vec3 o = p.frame.toLocal(ro - p.centre);
    const Vec3 d = p.frame.toLocal(rd);
    const Vec3 inv{1 / p.extent.x, 1 / p.extent.y, 1 / p.extent.z};
    const Vec3 os{o.x * inv.x, o.y * inv.y, o.z * inv.z};
    const Vec3 ds{d.x * inv.x, d.y * inv.y, d.z * inv.z};
    const float a = dot(ds, ds), b = dot(os, ds), c = dot(os, os) - 1;
    const float h = b * b - a * c;
    if (h < 0) return false;
    const float t = (-b - std::sqrt(h)) / a;
    if (t <= 0 || t >= tMax) return false;
    const Vec3 l = o + d * t;
    hit->t = t;
    hit->local = l;
    hit->normal = normalize(p.frame.toScene({l.x * inv.x * inv.x, l.y * inv.y * inv.y, l.z * inv.z * inv.z}));
    return true;
}

bool box(const Primitive& p, Vec3 ro, Vec3 rd, float tMax, Hit* hit) {
    const Vec3 o = p.frame.toLocal(ro - p.centre);
    const Vec3 d = p.frame.toLocal(rd);
    const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z}, ee[3] = {p.extent.x, p.extent.y, p.extent.z};
    float tNear = -1e30f, tFar = 1e30f;
    int axis = 0;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dd[i]) < 1e-12f) {
            if (std::fabs(oo[i]) > ee[i]) return false;
            continue;
        }
        const float t1 = (-ee[i] - oo[i]) / dd[i], t2 = (ee[i] - oo[i]) / dd[i];
        const float lo = std::min(t1, t2), hi = std::max(t1, t2);
        if (lo > tNear) {
            tNear = lo;
            axis = i;
            sign = dd[i] > 0 ? -1.0f : 1.0f;
        }
        tFar = std::min(tFar, hi);
    }
    if (tNear > tFar || tNear <= 0 || tNear >= tMax) return false;
    Vec3 n{};
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    hit->t = tNear;
    hit->local = o + d * tNear;
    hit->normal = p.frame.toScene(n);
    return true;
}

}  // namespace

bool intersect(const Primitive& p, Vec3 origin, Vec3 dir, float tMax, Hit* hit) {
    if (!hitsSphere(origin, dir, p.boundCentre, p.boundRadius, tMax)) return false;
    switch (p.shape) {
        case Shape::Capsule: return capsule(p, origin, dir, tMax, hit);
        case Shape::Cylinder: return cylinder(p, origin, dir, tMax, hit);
        case Shape::Ellipsoid: return ellipsoid(p, origin, dir, tMax, hit);
        case Shape::Box: return box(p, origin, dir, tMax, hit);
    }
    return false;
}

}  // namespace scenes
