/*
 * Builds a scene as lines of text in out_, with the sizes, colours, places and times that vary
 * taken from the one generator rng_. Every draw advances that generator, so adding, removing or
 * moving a draw changes everything drawn after it. drawRoom comes before any placing, because the
 * view and wall limits are computed from its results. Placing works by trial: a candidate is
 * tested against the circles in taken_ and the walking bands in lanes_, and furniture and walks
 * record themselves there for later tests.
 */
#include "RandomSceneWriter.h"

#include <algorithm>
#include <cmath>

namespace scenes {
namespace random_scene {

// Rounds to whole tenths first, then splits them, so 3.14 becomes 31 and prints as "3.1", while
// 2.96 becomes 30 and prints as "3" without a fraction. Expects a non-negative time.
std::string SceneWriter::t(double seconds) {
    const int tenths = int(std::lround(seconds * 10));
    return n(tenths / 10) + (tenths % 10 ? "." + n(tenths % 10) : "");
}

std::string SceneWriter::color(int lo, int hi) {
    return n(rng_.range(lo, hi)) + " " + n(rng_.range(lo, hi)) + " " + n(rng_.range(lo, hi));
}

void SceneWriter::title(const char* family) {
    line("# drawn by scenegen --random " + std::to_string(seed_));
    line("name random_" + std::to_string(seed_));
    line(std::string("family ") + family);
    line("duration " + t(duration_));
    // This seed is a fresh draw, not seed_, so it also moves the generator on by one step.
    line("seed " + n(rng_.range(1, 1000000)));
}

void SceneWriter::drawRoom() {
    // Dividing and multiplying by 10 rounds down to whole centimetres: 4507 becomes 4500.
    roomWidth_ = rng_.range(kMinRoomWidth, kMaxRoomWidth) / 10 * 10;
    roomDepth_ = rng_.range(kMinRoomDepth, kMaxRoomDepth) / 10 * 10;
    roomHeight_ = rng_.range(2400, 3200) / 10 * 10;
}

void SceneWriter::sensorLine(int pitch, int blank, bool mirror) {
    pitch_ = pitch;
    line("sensor height " + n(sensorHeight_) + " pitch " + n(pitch) + " blank " + n(blank) + " mirror " +
         (mirror ? "on" : "off"));
}

void SceneWriter::roomLine() {
    line("room width " + n(roomWidth_) + " depth " + n(roomDepth_) + " height " + n(roomHeight_) + " wall " +
         color(150, 240) + " floor " + color(60, 180));
}

void SceneWriter::emitKey(const std::string& who, double time, const std::string& what) {
    line("key " + who + " " + t(time) + " " + what);
}

int SceneWriter::halfView(int z) const { return int(z * std::tan(kHalfView)); }
// At z = 2000 the half view is 1111, so people start at 1811. In a room 4500 wide the wall limit
// is 1950, which takes over at z = 3000, where the view alone would give 2367.
int SceneWriter::offView(int z) const { return std::min(halfView(z) + 700, roomWidth_ / 2 - 300); }
int SceneWriter::farthest() const { return std::min(kFarthest, roomDepth_ - 600); }

// Circles may touch but not overlap. A lane counts as 350 to each side of its line, so a person of
// radius 350 must stand at least 700 from it in z, or beyond its ends in x.
bool SceneWriter::free(int x, int z, int radius) const {
    for (const Spot& s : taken_)
        if (std::hypot(double(x - s.x), double(z - s.z)) < s.radius + radius) return false;
    for (const Lane& l : lanes_)
        if (std::abs(z - l.z) < radius + 350 && x + radius > l.x0 && x - radius < l.x1) return false;
    return std::abs(x) + radius < roomWidth_ / 2 && z + radius < roomDepth_;
}

// Gives up after 40 tries; x and z then hold the last rejected place, so the result must be
// checked. The place found is not recorded in taken_ here. `nearest` must not exceed the far
// limit, as range needs lo <= hi.
bool SceneWriter::standingSpot(int nearest, int* x, int* z) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        *z = rng_.range(nearest, farthestSpot_ ? std::min(farthestSpot_, farthest()) : farthest());
        // Three quarters of the half view keeps a body away from the image's edge.
        const int half = halfView(*z) * 3 / 4;
        *x = rng_.range(-half, half);
        if (free(*x, *z, 350)) return true;
    }
    return false;
}

std::string SceneWriter::person(bool child) {
    const std::string name = "p" + n(++persons_);
    const int height = child ? rng_.range(kMinPersonHeight, 1400) : rng_.range(kMinPersonHeight, kMaxPersonHeight);
    return body(name, height);
}

std::string SceneWriter::person(int height) { return body("p" + n(++persons_), height); }

std::string SceneWriter::body(const std::string& name, int height) {
    const int build = rng_.range(70, 145);
    // Build is drawn in hundredths and the zero is padded by hand: 107 is written as "1.07", not
    // "1.7".
    std::string s = "person " + name + " height " + n(height) + " build " + n(build / 100) + "." +
                    (build % 100 < 10 ? "0" : "") + n(build % 100);
    s += " skin " + skin() + " hair " + color(10, 140) + " shirt " + color() + " trousers " + color(20, 150) +
         " shoes " + color(10, 90);
    if (rng_.chance(35)) s += " hairstyle long";
    static const char* const clothes[] = {"fitted", "fitted", "loose", "skirt", "coat"};
    s += std::string(" clothes ") + rng_.pick(clothes);
    s += " sway " + n(rng_.range(4, 14));  // nobody stands perfectly still
    line(s);
    // One height per declared person, in naming order: heights_[0] belongs to p1.
    heights_.push_back(height);
    return name;
}

std::string SceneWriter::skin() {
    static const char* const tones[] = {"236 196 170", "224 172 140", "198 140 105", "160 110 80", "110 75 55"};
    return rng_.pick(tones);
}

bool SceneWriter::laneClear(int z, int x0, int x1) const {
    const int lo = std::min(x0, x1), hi = std::max(x0, x1);
    for (const Spot& s : taken_)
        if (!(s.x == x1 && s.z == z) && std::abs(s.z - z) < s.radius + 350 && s.x + s.radius > lo && s.x - s.radius < hi)
            return false;
    for (const Lane& l : lanes_)
        if (std::abs(l.z - z) < 700 && l.x1 > lo && l.x0 < hi) return false;
    return true;
}

double SceneWriter::walkIn(const std::string& who, int x, int z, double start) {
    int side = rng_.chance(50) ? 1 : -1;
    if (!laneClear(z, side * offView(z), x)) side = -side;
    if (!laneClear(z, side * offView(z), x)) {
        // No lane is recorded and the return value is 0 rather than `start`, so whatever follows
        // the arrival can begin at once.
        emitKey(who, 0, "pos " + n(x) + " " + n(z) + " face 0");
        return 0;
    }
    const int fromX = side * offView(z);
    // From x = 1811 to x = -389 is 2200 mm, which takes 2 seconds at kWalkSpeed.
    const double arrive = start + std::abs(x - fromX) / double(kWalkSpeed);
    lanes_.push_back({z, std::min(x, fromX), std::max(x, fromX)});
    emitKey(who, start, "pos " + n(fromX) + " " + n(z) + " face " + n(side > 0 ? -90 : 90));
    emitKey(who, arrive, "pos " + n(x) + " " + n(z));
    return arrive;
}

void SceneWriter::standStill(const std::string& who, int x, int z, int face) {
    emitKey(who, 0, "pos " + n(x) + " " + n(z) + " face " + n(face));
}

void SceneWriter::gesture(const std::string& who, double from, const char* right, const char* left) {
    // Raising the arms takes 0.8 s, so a gesture starting in the last 1.5 s is left out
    // altogether.
    if (from > duration_ - 1.5) return;
    emitKey(who, from, "right down left down");
    emitKey(who, from + 0.8, std::string("right ") + right + " left " + left);
    // The pose is held for 1.5 to 4 s but never past the end. With a duration of 10 and a start at
    // 8, a 4 s hold is cut to end at 10 and no lowering key follows.
    const double back = std::min(duration_, from + 0.8 + rng_.range(15, 40) / 10.0);
    emitKey(who, back, std::string("right ") + right + " left " + left);
    if (back + 0.8 < duration_) emitKey(who, back + 0.8, "right down left down");
}

bool SceneWriter::hidesSomething(int x, int z, int radius) const {
    // Compares bearings seen from the sensor. Half the width is taken as radius / z, so radius 500
    // at z = 2000 covers 0.25 radians to each side; z must not be zero.
    const double at = std::atan2(double(x), double(z)), half = double(radius) / z;
    for (const Spot& s : taken_)
        if (s.z > z && std::abs(std::atan2(double(s.x), double(s.z)) - at) < half + double(s.radius) / s.z) return true;
    return false;
}

void SceneWriter::piece(bool inView, const char* const* kinds, size_t kindCount) {
    const std::string kind = kinds[rng_.next() % kindCount];
    // The clearance depends on the kind alone, since the actual sizes are drawn only after a place
    // is found. Kinds not named here use 380.
    const int radius = kind == "table" ? 750 : kind == "box" ? 500 : kind == "sofa" ? 1150 : kind == "armchair" ? 550 : 380;
    int x = 0, z = 0;
    bool placed = false;
    for (int attempt = 0; attempt < 40 && !placed; ++attempt) {
        z = inView ? rng_.range(1500, std::max(1600, roomDepth_ - radius - 100))
                   : rng_.range(std::max(1500, roomDepth_ - 1500), roomDepth_ - radius - 50);
        const int half = inView ? halfView(z) * 4 / 5 : roomWidth_ / 2 - radius - 50;
        x = rng_.range(-half, half);
        placed = free(x, z, radius) && !(sightLines_ && hidesSomething(x, z, radius));
    }
    // A piece without a place is dropped before pieces_ is counted up, so the numbers in names
    // have no gaps.
    if (!placed) return;
    taken_.push_back({x, z, radius});
    const std::string name = kind + "_" + n(++pieces_);
    const std::string at = " at " + n(x) + " " + n(z);
    const std::string yaw = " yaw " + n(rng_.range(-180, 180));
    if (kind == "box") {
        line("box " + name + at + " size " + n(rng_.range(400, 1200)) + " " + n(rng_.range(400, 1900)) + " " +
             n(rng_.range(300, 700)) + yaw + " color " + color(60, 220));
    } else if (kind == "table") {
        line("table " + name + at + yaw + " size " + n(rng_.range(800, 1600)) + " " + n(rng_.range(650, 780)) + " " +
             n(rng_.range(600, 900)) + " color " + color(60, 220));
        if (rng_.chance(40)) line("monitor " + name + "_screen" + at + yaw + " lift " + n(rng_.range(650, 780)));
    } else if (kind == "coatstand") {
        line("coatstand " + name + at + " height " + n(rng_.range(1650, 1900)) + " coats " + n(rng_.range(0, 3)) +
             (rng_.chance(50) ? " hat" : "") + " color " + color(40, 160));
    } else if (kind == "lamp") {
        line("lamp " + name + at + " height " + n(rng_.range(1400, 1800)) + " color " + color(150, 240));
    } else if (kind == "plant") {
        line("plant " + name + at + " height " + n(rng_.range(500, 1700)) + " color " + color(30, 140));
    } else if (kind == "sofa") {
        line("sofa " + name + at + yaw + " size " + n(rng_.range(1500, 2200)) + " " + n(rng_.range(750, 950)) + " " +
             n(rng_.range(800, 950)) + " color " + color(30, 200));
    } else {
        line(kind + " " + name + at + yaw + " color " + color(30, 200));
    }
}

}  // namespace random_scene
}  // namespace scenes
