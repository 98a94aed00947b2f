#include "Furniture.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

// Places solids given in the piece's own frame: x to its right, y up from the floor
// (plus lift), z towards its front.
class Builder {
public:
    Builder(const Furniture& f, float floorY, std::vector<Primitive>* out) : out_(out) {
        const float yaw = f.yaw * kDegToRad;
        const Vec3 up{0, 1, 0}, forward{std::sin(yaw), 0, -std::cos(yaw)};
        frame_ = Frame3{cross(up, forward), up, forward};
        origin_ = Vec3{f.x, floorY + f.lift, f.z};
        nameHash_ = nameHash(f.name);
    }

    Vec3 at(float x, float y, float z) const { return origin_ + frame_.toScene(Vec3{x, y, z}); }
    const Frame3& frame() const { return frame_; }
    // Reproducible irregularity of this piece, in [0, 1).
    float random(uint32_t stream) const { return uniformNoise(nameHash_, 0, 0, stream); }

    void box(Vec3 centre, Vec3 half, Rgb c) { add(makeBox(at(centre.x, centre.y, centre.z), frame_, half), c); }
    void cylinder(Vec3 a, Vec3 b, float r, Rgb c) { add(makeCylinder(at(a.x, a.y, a.z), at(b.x, b.y, b.z), r), c); }
    void capsule(Vec3 a, Vec3 b, float r, Rgb c) { add(makeCapsule(at(a.x, a.y, a.z), at(b.x, b.y, b.z), r), c); }
    void ellipsoid(Vec3 centre, const Frame3& local, Vec3 radii, Rgb c) {
        const Frame3 f{frame_.toScene(local.axisX), frame_.toScene(local.axisY), frame_.toScene(local.axisZ)};
        add(makeEllipsoid(at(centre.x, centre.y, centre.z), f, radii), c);
    }

private:
    void add(Primitive p, Rgb c) {
        p.color = c;
        out_->push_back(p);
    }
    std::vector<Primitive>* out_;
    Frame3 frame_;
    Vec3 origin_;
    uint32_t nameHash_ = 0;
};

Rgb shaded(Rgb c, float k) {
    auto ch = [k](uint8_t v) { return uint8_t(std::min(255.0f, v * k)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// A frame tilted by `tilt` radians about the local x axis.
Frame3 tiltedX(float tilt) {
    const float c = std::cos(tilt), s = std::sin(tilt);
    return Frame3{{1, 0, 0}, {0, c, s}, {0, -s, c}};
}

// Seat on four legs; the back legs go on up to carry a backrest, with a gap below it.
void chair(const Furniture& f, Builder& b) {
    constexpr float kLegR = 17, kSeatThickness = 40, kInset = 30, kRestHeight = 230;
    const float hw = f.width / 2, hd = f.depth / 2, s = f.seat;
    b.box({0, s - kSeatThickness / 2, 0}, {hw, kSeatThickness / 2, hd}, f.color);
    const Rgb legs = shaded(f.color, 0.8f);
    for (float x : {-hw + kInset, hw - kInset})
        for (float z : {-hd + kInset, hd - kInset}) {
            const float top = z < 0 ? f.height : s - kSeatThickness;
            b.cylinder({x, 0, z}, {x, top, z}, kLegR, legs);
        }
    b.box({0, f.height - kRestHeight / 2 - 20, -hd + kInset}, {hw - kInset, kRestHeight / 2, 12}, f.color);
}

// Five-armed base on casters, a gas column, a padded seat and a backrest on a stem.
void officeChair(const Furniture& f, Builder& b) {
    constexpr float kBaseReach = 330, kColumnR = 28, kArms = 5;
    const Rgb metal{70, 70, 76};
    for (int i = 0; i < int(kArms); ++i) {
        const float a = (36 + 72.0f * i) * kDegToRad;
        const Vec3 tip{kBaseReach * std::cos(a), 50, kBaseReach * std::sin(a)};
        b.capsule({0, 70, 0}, tip, 20, metal);
        b.ellipsoid({tip.x, 28, tip.z}, Frame3{}, {28, 28, 20}, shaded(metal, 0.6f));
    }
    b.cylinder({0, 70, 0}, {0, f.seat - 60, 0}, kColumnR, metal);
    b.ellipsoid({0, f.seat - 40, 0}, Frame3{}, {f.width / 2, 45, f.depth / 2}, f.color);
    const float backBottom = f.seat + 120, backTop = f.height;
    b.capsule({0, f.seat - 40, -f.depth / 2 + 20}, {0, backBottom + 60, -f.depth / 2 - 10}, 22, metal);
    b.ellipsoid({0, (backBottom + backTop) / 2, -f.depth / 2 - 25}, tiltedX(-0.12f),
                {f.width / 2 - 30, (backTop - backBottom) / 2, 45}, f.color);
}

// A top on four legs.
void table(const Furniture& f, Builder& b) {
    constexpr float kTop = 30, kLegR = 25, kInset = 60;
    const float hw = f.width / 2, hd = f.depth / 2;
    b.box({0, f.height - kTop / 2, 0}, {hw, kTop / 2, hd}, f.color);
    for (float x : {-hw + kInset, hw - kInset})
        for (float z : {-hd + kInset, hd - kInset}) b.cylinder({x, 0, z}, {x, f.height - kTop, z}, kLegR, shaded(f.color, 0.75f));
}

// A coat hanging from a hook: shoulders, a long irregular body, a sleeve, each a little
// askew, so that it hides the pole behind it in no regular way.
void coat(Builder& b, Vec3 hook, float angle, int index) {
    static const Rgb palette[] = {{40, 45, 70}, {120, 80, 50}, {30, 30, 32}, {140, 30, 40}, {70, 90, 60}};
    const Rgb c = palette[int(b.random(10 + index) * 5) % 5];
    const Vec3 out{std::cos(angle), 0, std::sin(angle)};
    const Vec3 side{-out.z, 0, out.x};
    const float length = 750 + 350 * b.random(20 + index), width = 200 + 80 * b.random(30 + index);
    const Vec3 top = hook + out * 110 - Vec3{0, 60, 0};
    const Frame3 hang{side, Vec3{0, 1, 0}, out};
    b.ellipsoid(top - Vec3{0, 80, 0}, hang, {width, 110, 90}, c);
    const Vec3 body = top + out * (40 * b.random(40 + index)) - Vec3{0, length / 2 + 40, 0};
    const float lean = 0.25f * (b.random(50 + index) - 0.5f);
    b.ellipsoid(body, Frame3{side, rotateAbout({0, 1, 0}, side, lean), rotateAbout(out, side, lean)},
                {width * 1.1f, length / 2, 95 + 50 * b.random(60 + index)}, c);
    const Vec3 sleeve = top + side * (width * 0.8f) - Vec3{0, 100, 0};
    b.capsule(sleeve, sleeve - Vec3{0, length * 0.55f, 0} + out * 60, 55, shaded(c, 0.85f));
}

// Weighted base, pole, four hooks at the top; coats on the hooks, a hat on the pole.
void coatStand(const Furniture& f, Builder& b) {
    constexpr float kPoleR = 18, kHooks = 4;
    b.cylinder({0, 0, 0}, {0, 25, 0}, f.width * 0.4f, f.color);
    b.cylinder({0, 25, 0}, {0, f.height, 0}, kPoleR, f.color);
    const float hookY = f.height - 90;
    for (int i = 0; i < int(kHooks); ++i) {
        const float a = (45 + 90.0f * i) * kDegToRad;
        const Vec3 dir{std::cos(a), 0, std::sin(a)};
        b.capsule({0, hookY - 60, 0}, Vec3{0, hookY, 0} + dir * (f.width / 2), 10, f.color);
        if (i < f.coats) coat(b, Vec3{0, hookY, 0} + dir * (f.width / 4), a, i);
    }
    if (f.hat) {
        const Rgb felt{60, 50, 45};
        b.cylinder({0, f.height + 5, 0}, {0, f.height + 17, 0}, 165, felt);
        b.ellipsoid({0, f.height + 60, 0}, Frame3{}, {105, 75, 115}, felt);
    }
}

// Round base, thin pole, a shade at the top.
void lamp(const Furniture& f, Builder& b) {
    const Rgb metal{60, 60, 62};
    b.cylinder({0, 0, 0}, {0, 25, 0}, 150, metal);
    b.cylinder({0, 25, 0}, {0, f.height - 240, 0}, 12, metal);
    b.cylinder({0, f.height - 280, 0}, {0, f.height, 0}, f.width / 2, f.color);
}

// A pot and a lumpy crown of leaves: overlapping ellipsoids of this plant's own sizes.
void plant(const Furniture& f, Builder& b) {
    constexpr int kLumps = 8;
    const float potH = std::min(420.0f, 0.3f * f.height), potR = std::min(220.0f, 0.3f * f.width);
    b.cylinder({0, 0, 0}, {0, potH, 0}, potR, {150, 85, 55});
    const float crownY = potH + (f.height - potH) * 0.55f, crownH = (f.height - potH) * 0.45f;
    b.capsule({0, potH - 20, 0}, {0, crownY, 0}, 25, shaded(f.color, 0.6f));
    for (int i = 0; i < kLumps; ++i) {
        const float a = 6.2832f * (i + b.random(i)) / kLumps, r = f.width * 0.3f * b.random(100 + i);
        const float y = crownY + crownH * (1.4f * b.random(200 + i) - 0.7f);
        const float size = f.width * (0.18f + 0.14f * b.random(300 + i));
        const Frame3 turn = yawFrame(a);
        b.ellipsoid({r * std::cos(a), y, r * std::sin(a)}, turn, {size, size * (0.6f + 0.6f * b.random(400 + i)), size * 0.8f},
                    shaded(f.color, 0.8f + 0.4f * b.random(500 + i)));
    }
}

// Upholstery on short legs: a plinth, seat cushions (one per 800 mm or so), a thick
// back with a cushion leaning on it, and padded arms. An armchair is a narrow sofa.
void sofa(const Furniture& f, Builder& b) {
    constexpr float kLegs = 90, kBack = 190, kArm = 170, kCushion = 110, kBackCushion = 95;
    const float hw = f.width / 2, hd = f.depth / 2, plinthTop = f.seat - kCushion, armTop = f.seat + 190;
    const Rgb legs = shaded(f.color, 0.5f), cushions = shaded(f.color, 1.12f);
    for (float x : {-hw + 60, hw - 60})
        for (float z : {-hd + 60, hd - 60}) b.cylinder({x, 0, z}, {x, kLegs, z}, 22, legs);
    b.box({0, (kLegs + plinthTop) / 2, 0}, {hw, (plinthTop - kLegs) / 2, hd}, f.color);
    b.box({0, (plinthTop + f.height) / 2, -hd + kBack / 2}, {hw - kArm, (f.height - plinthTop) / 2, kBack / 2}, f.color);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (hw - kArm / 2);
        b.box({x, (plinthTop + armTop) / 2 - 30, 0}, {kArm / 2, (armTop - plinthTop) / 2 - 30, hd}, f.color);
        b.capsule({x, armTop - 60, -hd + kArm / 2}, {x, armTop - 60, hd - kArm / 2}, kArm / 2, f.color);
    }
    const float inner = f.width - 2 * kArm, seatFront = hd, seatBack = -hd + kBack;
    const int seats = std::max(1, int(inner / 800 + 0.5f));
    const float each = inner / seats;
    for (int i = 0; i < seats; ++i) {
        const float x = -inner / 2 + each * (i + 0.5f);
        b.ellipsoid({x, f.seat - kCushion / 2, (seatFront + seatBack) / 2}, Frame3{},
                    {each / 2 - 5, kCushion / 2 + 8, (seatFront - seatBack) / 2}, cushions);
        b.ellipsoid({x, (f.seat + f.height) / 2 + 20, seatBack + kBackCushion / 2}, tiltedX(-0.18f),
                    {each / 2 - 10, (f.height - f.seat) / 2, kBackCushion / 2}, cushions);
    }
}

// A foot, a neck, and the screen facing the piece's front.
void monitor(const Furniture& f, Builder& b) {
    constexpr float kNeck = 100;
    b.box({0, 8, 0}, {110, 8, 90}, f.color);
    b.cylinder({0, 16, -20}, {0, kNeck + f.height / 2, -20}, 20, f.color);
    b.box({0, kNeck + f.height / 2, 10}, {f.width / 2, f.height / 2, f.depth / 2}, f.color);
}

}  // namespace

void appendFurniture(const Furniture& f, float floorY, std::vector<Primitive>* out) {
    Builder b(f, floorY, out);
    switch (f.kind) {
        case FurnitureKind::Chair: chair(f, b); break;
        case FurnitureKind::OfficeChair: officeChair(f, b); break;
        case FurnitureKind::Table: table(f, b); break;
        case FurnitureKind::CoatStand: coatStand(f, b); break;
        case FurnitureKind::Lamp: lamp(f, b); break;
        case FurnitureKind::Plant: plant(f, b); break;
        case FurnitureKind::Monitor: monitor(f, b); break;
        case FurnitureKind::Sofa:
        case FurnitureKind::Armchair: sofa(f, b); break;
    }
}

}  // namespace scenes
