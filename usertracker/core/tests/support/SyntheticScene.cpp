/*
 * Renders a simple room with boxes and people into a depth image by casting one ray per pixel from
 * the sensor at the origin. standingPerson() sets a figure's joints from its height and arm poses,
 * then wraps them in capsules. Scene::render() keeps the nearest hit among floor, wall, boxes and
 * capsules and writes its z as the depth. Scene::sameAs() lets a caller skip rendering a scene
 * that has not changed. The hit functions expect a unit ray and return a distance, with a value
 * not above zero counting as a miss.
 */
#include "SyntheticScene.h"

#include <algorithm>
#include <cmath>

namespace fixture {
namespace {

using usertracker::Joint;

Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// b is how far along the ray the centre lies, and h the squared half-length of the ray inside the
// sphere. For a ray straight ahead, a centre at z 2000 and radius 100, b is 2000 and h is 10000,
// so the hit is at 1900.
float hitSphere(const Vec3& rd, const Vec3& centre, float radius) {
    const float b = dot(rd, centre);
    const float h = b * b - (dot(centre, centre) - radius * radius);
    return h > 0 ? b - std::sqrt(h) : -1;
}

// Distance along the unit ray rd from the origin to the capsule, or -1.
float hitCapsule(const Vec3& rd, const Capsule& c) {
    const Vec3 ba = sub(c.b, c.a);
    const float baba = dot(ba, ba);
    // Equal ends leave no axis to work with; standingPerson() makes the hands this way.
    if (baba < 1e-6f) return hitSphere(rd, c.a, c.radius);
    const Vec3 oa = scale(c.a, -1.0f);
    const float bard = dot(ba, rd), baoa = dot(ba, oa), rdoa = dot(rd, oa), oaoa = dot(oa, oa);
    // Shrinks to zero as the ray becomes parallel to the axis, which is why the division below is
    // guarded.
    const float a = baba - bard * bard;
    const float b = baba * rdoa - baoa * bard;
    const float cc = baba * oaoa - baoa * baoa - c.radius * c.radius * baba;
    const float h = b * b - a * cc;
    if (h < 0) return -1;
    if (a > 1e-6f) {
        const float t = (-b - std::sqrt(h)) / a;
        // Where the hit falls along the axis, scaled so that 0 is end a and baba is end b. Outside
        // that range the ray missed the cylinder's side and can only meet the rounded cap at that
        // end.
        const float y = baoa + t * bard;
        if (y > 0 && y < baba) return t;
        return hitSphere(rd, y <= 0 ? c.a : c.b, c.radius);
    }
    // Along the axis only the nearer cap can be hit first. With a at z 1000 and b at z 1200, baoa
    // is negative and a is chosen.
    return hitSphere(rd, baoa <= 0 ? c.a : c.b, c.radius);
}

// Narrows the stretch of the ray that lies between the box's two planes on each axis; if it
// becomes empty the ray misses.
float hitBox(const Vec3& rd, const Box& box) {
    float tmin = 0, tmax = 1e30f;
    const float o[3] = {0, 0, 0}, d[3] = {rd.x, rd.y, rd.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to these planes never crosses them, so it can hit only if the origin
        // already lies between them.
        if (std::fabs(d[k]) < 1e-9f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return -1;
            continue;
        }
        float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    // tmin stays 0 when the origin is inside the box, and that counts as no hit.
    return tmin > 0 ? tmin : -1;
}

// Elbow and hand for one arm; side = +1 for the person's left (+x).
void placeArm(Arm pose, const Vec3& shoulder, float side, float upper, float fore, Vec3& elbow, Vec3& hand) {
    // Offsets are fractions of the upper arm and forearm, chosen so that each segment keeps
    // roughly its length in every pose. Negative z points towards the sensor.
    switch (pose) {
        case Arm::Down:
            elbow = add(shoulder, {side * 0.05f * upper, -upper, 0});
            hand = add(elbow, {side * 0.05f * fore, -fore, -0.1f * fore});
            break;
        case Arm::Side:
            elbow = add(shoulder, {side * upper, 0, 0});
            hand = add(elbow, {side * fore, 0, 0});
            break;
        case Arm::Forward:  // pointing at the sensor
            elbow = add(shoulder, {-side * 0.1f * upper, -0.05f * upper, -0.99f * upper});
            hand = add(elbow, {-side * 0.1f * fore, 0, -0.99f * fore});
            break;
        case Arm::Psi:
            elbow = add(shoulder, {side * upper, 0, 0});
            hand = add(elbow, {0, fore, 0});
            break;
        case Arm::FrontOfChest:  // forearm across, the hand well in front of the chest
            elbow = add(shoulder, {side * 0.25f * upper, -0.8f * upper, -0.55f * upper});
            // For a height of 1700 the hand ends up about 105 to its own side of the body's middle
            // and about 370 in front of the shoulder.
            hand = add(elbow, {-side * 0.55f * fore, 0.35f * fore, -0.75f * fore});
            break;
        case Arm::Up:
            elbow = add(shoulder, {side * 0.1f * upper, upper, 0});
            hand = add(elbow, {0, fore, 0});
            break;
    }
}

}  // namespace

// Every measure is a fraction of the height, so figures of different heights keep the same
// proportions. The person faces the sensor, which puts the left side at +x.
Figure standingPerson(float x, float z, float height, Arm left, Arm right, float floorY) {
    const float H = height;
    Figure f;
    auto at = [&](float dx, float h, float dz) { return Vec3{x + dx, floorY + h, z + dz}; };
    auto& j = f.joints;
    j[static_cast<int>(Joint::Head)] = at(0, 0.925f * H, 0);
    j[static_cast<int>(Joint::Neck)] = at(0, 0.845f * H, 0);
    j[static_cast<int>(Joint::Torso)] = at(0, 0.67f * H, 0);
    j[static_cast<int>(Joint::LeftShoulder)] = at(0.11f * H, 0.82f * H, 0);
    j[static_cast<int>(Joint::RightShoulder)] = at(-0.11f * H, 0.82f * H, 0);
    j[static_cast<int>(Joint::LeftHip)] = at(0.058f * H, 0.52f * H, 0);
    j[static_cast<int>(Joint::RightHip)] = at(-0.058f * H, 0.52f * H, 0);
    j[static_cast<int>(Joint::LeftKnee)] = at(0.06f * H, 0.285f * H, 0);
    j[static_cast<int>(Joint::RightKnee)] = at(-0.06f * H, 0.285f * H, 0);
    j[static_cast<int>(Joint::LeftFoot)] = at(0.062f * H, 0.04f * H, -0.02f * H);
    j[static_cast<int>(Joint::RightFoot)] = at(-0.062f * H, 0.04f * H, -0.02f * H);
    const float upper = 0.17f * H, fore = 0.165f * H;
    // Needs the shoulders set above and fills in elbow and hand, which the capsules below read;
    // the three stages must keep this order.
    placeArm(left, j[static_cast<int>(Joint::LeftShoulder)], 1, upper, fore, j[static_cast<int>(Joint::LeftElbow)],
             j[static_cast<int>(Joint::LeftHand)]);
    placeArm(right, j[static_cast<int>(Joint::RightShoulder)], -1, upper, fore,
             j[static_cast<int>(Joint::RightElbow)], j[static_cast<int>(Joint::RightHand)]);

    auto part = [&](Joint a, Joint b, float r) { f.parts.push_back({f.joint(a), f.joint(b), r * H}); };
    // The skull's top is at 0.925 + 0.02 + 0.058 = 1.003 of the height, about 1705 for a person of
    // 1700.
    f.parts.push_back({f.joint(Joint::Head), add(f.joint(Joint::Head), {0, 0.02f * H, 0}), 0.058f * H});
    part(Joint::Neck, Joint::Head, 0.03f);
    // Torso: two capsules side by side, wider than deep; pelvis across the hips.
    for (float s : {-1.0f, 1.0f}) {
        // At a height of 1700 the pair is about 391 wide at the top and 238 deep.
        f.parts.push_back({at(s * 0.045f * H, 0.80f * H, 0.01f * H), at(s * 0.04f * H, 0.56f * H, 0.01f * H), 0.07f * H});
    }
    f.parts.push_back({at(-0.05f * H, 0.52f * H, 0.01f * H), at(0.05f * H, 0.52f * H, 0.01f * H), 0.065f * H});
    part(Joint::LeftShoulder, Joint::RightShoulder, 0.035f);
    part(Joint::LeftShoulder, Joint::LeftElbow, 0.03f);
    part(Joint::LeftElbow, Joint::LeftHand, 0.024f);
    part(Joint::RightShoulder, Joint::RightElbow, 0.03f);
    part(Joint::RightElbow, Joint::RightHand, 0.024f);
    part(Joint::LeftHand, Joint::LeftHand, 0.032f);
    part(Joint::RightHand, Joint::RightHand, 0.032f);
    part(Joint::LeftHip, Joint::LeftKnee, 0.045f);
    part(Joint::LeftKnee, Joint::LeftFoot, 0.033f);
    part(Joint::RightHip, Joint::RightKnee, 0.045f);
    part(Joint::RightKnee, Joint::RightFoot, 0.033f);
    f.parts.push_back({f.joint(Joint::LeftFoot), add(f.joint(Joint::LeftFoot), {0, -0.02f * H, -0.08f * H}), 0.025f * H});
    f.parts.push_back({f.joint(Joint::RightFoot), add(f.joint(Joint::RightFoot), {0, -0.02f * H, -0.08f * H}), 0.025f * H});
    return f;
}

// Compares exactly, without tolerance, and box by box in order, so the same boxes listed
// differently count as another scene. Joints are left out because render() draws only the
// capsules. The sizes are checked first so that the indexing below stays in range.
bool Scene::sameAs(const Scene& other) const {
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (floorY != other.floorY || wallZ != other.wallZ || blank != other.blank || boxes.size() != other.boxes.size() ||
        people.size() != other.people.size())
        return false;
    for (size_t k = 0; k < boxes.size(); ++k)
        if (!same(boxes[k].min, other.boxes[k].min) || !same(boxes[k].max, other.boxes[k].max)) return false;
    for (size_t k = 0; k < people.size(); ++k) {
        if (people[k].parts.size() != other.people[k].parts.size()) return false;
        for (size_t j = 0; j < people[k].parts.size(); ++j) {
            const Capsule &a = people[k].parts[j], &b = other.people[k].parts[j];
            if (!same(a.a, b.a) || !same(a.b, b.b) || a.radius != b.radius) return false;
        }
    }
    return true;
}

void Scene::render(const usertracker::CameraModel& camera, uint16_t* depth) const {
    if (blank) {
        std::fill(depth, depth + static_cast<size_t>(camera.width) * camera.height, 0);
        return;
    }
    // Width and height of the view at distance 1, used to turn a pixel into a ray direction.
    const double xToZ = 2.0 * std::tan(camera.fovH / 2.0), yToZ = 2.0 * std::tan(camera.fovV / 2.0);
    // Pixel rectangles each person can cover, so most pixels test only the room.
    struct Rect { int x0, y0, x1, y1; };
    std::vector<Rect> rects;
    for (const Figure& f : people) {
        // Starts inside out, so the first projected corner sets all four sides and a figure
        // without capsules covers no pixel.
        Rect r{camera.width, camera.height, -1, -1};
        for (const Capsule& c : f.parts)
            for (const Vec3& p : {c.a, c.b}) {
                // Projecting from a nearer depth enlarges the rectangle, and the lower limit of
                // 100 keeps the depth positive. Together with the 250 margin this allows for the
                // capsule's thickness, at most 119 for a height of 1700; too tight a rectangle
                // would cut pixels off the figure.
                const float zz = std::max(p.z - 200.0f, 100.0f);
                for (float dx : {-250.0f, 250.0f})
                    for (float dy : {-250.0f, 250.0f}) {
                        const Vec3 proj = camera.toProjective({p.x + dx, p.y + dy, zz});
                        r.x0 = std::min(r.x0, static_cast<int>(proj.x));
                        r.x1 = std::max(r.x1, static_cast<int>(proj.x) + 1);
                        r.y0 = std::min(r.y0, static_cast<int>(proj.y));
                        r.y1 = std::max(r.y1, static_cast<int>(proj.y) + 1);
                    }
            }
        rects.push_back(r);
    }
    for (int v = 0; v < camera.height; ++v) {
        for (int u = 0; u < camera.width; ++u) {
            // Rows count downwards while y points up, hence the reversed sign for v.
            const Vec3 dir{static_cast<float>((u / static_cast<double>(camera.width) - 0.5) * xToZ),
                           static_cast<float>((0.5 - v / static_cast<double>(camera.height)) * yToZ), 1.0f};
            const float len = std::sqrt(dot(dir, dir));
            const Vec3 rd = scale(dir, 1.0f / len);
            float best = 1e30f;  // distance along rd
            // Only rays that point down can meet the floor, and floorY is negative with the sensor
            // above it, so the quotient is a positive distance.
            if (rd.y < 0) best = std::min(best, floorY / rd.y);
            if (wallZ > 0) best = std::min(best, wallZ / rd.z);
            for (const Box& b : boxes) {
                const float t = hitBox(rd, b);
                if (t > 0) best = std::min(best, t);
            }
            for (size_t k = 0; k < people.size(); ++k) {
                const Rect& r = rects[k];
                if (u < r.x0 || u > r.x1 || v < r.y0 || v > r.y1) continue;
                for (const Capsule& c : people[k].parts) {
                    const float t = hitCapsule(rd, c);
                    if (t > 0) best = std::min(best, t);
                }
            }
            // Depth is the z part of the hit, not the distance along the ray, so a wall at 3000
            // reads 3000 in the corners as well as the centre. If nothing was hit, best is still
            // 1e30 and the range test writes 0.
            const float z = best * rd.z;
            depth[static_cast<size_t>(v) * camera.width + u] =
                z > 0 && z < camera.maxDepth ? static_cast<uint16_t>(std::lround(z)) : 0;
        }
    }
}

}  // namespace fixture
