// Draws a scene file from a seed. Everything comes from one small generator of our
// own (not the standard distributions, whose output the library may change), and
// every number is written as a whole number, so the text is the same everywhere.
#include "RandomScene.h"

#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace scenes {

namespace {

// The ranges drawn from.
constexpr int kMinRoomWidth = 4500, kMaxRoomWidth = 8000, kMinRoomDepth = 4500, kMaxRoomDepth = 7000;
constexpr int kMinSensorHeight = 500, kMaxSensorHeight = 1800, kMaxPitch = 20, kMaxBlankFrames = 30;
constexpr int kMinPersonHeight = 1100, kMaxPersonHeight = 2000, kMaxPersons = 4;
constexpr int kNearest = 700, kFarthest = 4500;  // where people stand, from the sensor
constexpr double kHalfView = 0.5 * 1.0144686;    // half the horizontal field of view, radians
constexpr int kWalkSpeed = 1100;                 // mm per second
constexpr int kMonitorBelowSensor = 480;         // desk top to the sensor on the monitor
constexpr int kMaxDeskPitch = 10;                // more and a seated person's head leaves the view

class Rng {
public:
    explicit Rng(uint32_t seed) : state_(0x243F6A8885A308D3ull ^ (uint64_t(seed) * 0x9E3779B97F4A7C15ull)) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }  // inclusive
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[next() % N]; }

private:
    uint64_t state_;
};

// What the scene is about; it names the family.
enum class Theme { Standing, WalkIn, Pointing, Waving, ArmsRaised, Psi, Touching, Behind, Desk, Carry, Furniture };
const char* familyOf(Theme t) {
    static const char* const names[] = {"standing", "walk-in", "pointing", "waving", "arms-raised", "psi",
                                        "touching", "behind", "desk", "carry", "furniture"};
    return names[int(t)];
}

struct Spot {
    int x, z, radius;
};

// The band a person walks along.
struct Lane {
    int z, x0, x1;
};

class Writer {
public:
    Writer(uint32_t seed, double duration) : rng_(seed), seed_(seed), duration_(duration) {}

    std::string write() {
        theme_ = Theme(rng_.range(0, int(Theme::Furniture)));
        header();
        const int people = theme_ == Theme::Furniture ? rng_.range(0, 1)
                           : theme_ == Theme::Touching ? rng_.range(2, kMaxPersons)
                                                       : rng_.range(1, kMaxPersons);
        themePeople();
        for (int i = persons_; i < people; ++i) extraPerson();
        furniture();
        return out_.str();
    }

private:
    // ---- text ----
    void line(const std::string& s) { out_ << s << '\n'; }
    static std::string n(int v) { return std::to_string(v); }
    static std::string t(double seconds) {
        const int tenths = int(std::lround(seconds * 10));
        return n(tenths / 10) + (tenths % 10 ? "." + n(tenths % 10) : "");
    }
    std::string color(int lo = 20, int hi = 230) {
        return n(rng_.range(lo, hi)) + " " + n(rng_.range(lo, hi)) + " " + n(rng_.range(lo, hi));
    }

    void header() {
        line("# drawn by scenegen --random " + std::to_string(seed_));
        line("name random_" + std::to_string(seed_));
        line(std::string("family ") + familyOf(theme_));
        line("duration " + t(duration_));
        line("seed " + n(rng_.range(1, 1000000)));
        roomWidth_ = rng_.range(kMinRoomWidth, kMaxRoomWidth) / 10 * 10;
        roomDepth_ = rng_.range(kMinRoomDepth, kMaxRoomDepth) / 10 * 10;
        const int roomHeight = rng_.range(2400, 3200) / 10 * 10;
        sensorHeight_ = rng_.range(kMinSensorHeight, kMaxSensorHeight) / 10 * 10;
        if (theme_ == Theme::Desk) sensorHeight_ = rng_.range(1100, 1250) / 10 * 10;
        // A low sensor pitched far down sees nothing but the floor.
        const int maxPitch = std::clamp(4 + (sensorHeight_ - kMinSensorHeight) * 16 / 600, 4, kMaxPitch);
        const int pitch = rng_.range(0, theme_ == Theme::Desk ? kMaxDeskPitch : maxPitch);
        const int blank = rng_.chance(40) ? 0 : rng_.range(1, kMaxBlankFrames);
        const bool mirror = rng_.chance(25);
        line("sensor height " + n(sensorHeight_) + " pitch " + n(pitch) + " blank " + n(blank) +
             " mirror " + (mirror ? "on" : "off"));
        line("room width " + n(roomWidth_) + " depth " + n(roomDepth_) + " height " + n(roomHeight) + " wall " +
             color(150, 240) + " floor " + color(60, 180));
    }

    // ---- people ----
    int halfView(int z) const { return int(z * std::tan(kHalfView)); }
    // Beside the view where people come in and go, inside the room (in a narrow room
    // the side walls are in view: people come in through a door there).
    int offView(int z) const { return std::min(halfView(z) + 700, roomWidth_ / 2 - 300); }
    int farthest() const { return std::min(kFarthest, roomDepth_ - 600); }

    bool free(int x, int z, int radius) const {
        for (const Spot& s : taken_)
            if (std::hypot(double(x - s.x), double(z - s.z)) < s.radius + radius) return false;
        for (const Lane& l : lanes_)
            if (std::abs(z - l.z) < radius + 350 && x + radius > l.x0 && x - radius < l.x1) return false;
        return std::abs(x) + radius < roomWidth_ / 2 && z + radius < roomDepth_;
    }

    // A standing place in view, clear of everything placed so far.
    bool standingSpot(int nearest, int* x, int* z) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            *z = rng_.range(nearest, farthest());
            const int half = halfView(*z) * 3 / 4;
            *x = rng_.range(-half, half);
            if (free(*x, *z, 350)) return true;
        }
        return false;
    }

    // Declares a person with a random body; returns the name.
    std::string person(bool child = false) {
        const std::string name = "p" + n(++persons_);
        const int height = child ? rng_.range(kMinPersonHeight, 1400) : rng_.range(kMinPersonHeight, kMaxPersonHeight);
        const int build = rng_.range(70, 145);
        std::string s = "person " + name + " height " + n(height) + " build " + n(build / 100) + "." +
                        (build % 100 < 10 ? "0" : "") + n(build % 100);
        s += " skin " + skin() + " hair " + color(10, 140) + " shirt " + color() + " trousers " + color(20, 150) +
             " shoes " + color(10, 90);
        if (rng_.chance(35)) s += " hairstyle long";
        static const char* const clothes[] = {"fitted", "fitted", "loose", "skirt", "coat"};
        s += std::string(" clothes ") + rng_.pick(clothes);
        s += " sway " + n(rng_.range(4, 14));  // nobody stands perfectly still
        line(s);
        heights_.push_back(height);
        return name;
    }
    std::string skin() {
        static const char* const tones[] = {"236 196 170", "224 172 140", "198 140 105", "160 110 80", "110 75 55"};
        return rng_.pick(tones);
    }

    // Whether a walk along z from x0 to x1 passes clear of everyone placed so far
    // (but the walker's own place, at x1) and of the others' walks.
    bool laneClear(int z, int x0, int x1) const {
        const int lo = std::min(x0, x1), hi = std::max(x0, x1);
        for (const Spot& s : taken_)
            if (!(s.x == x1 && s.z == z) && std::abs(s.z - z) < s.radius + 350 && s.x + s.radius > lo && s.x - s.radius < hi)
                return false;
        for (const Lane& l : lanes_)
            if (std::abs(l.z - z) < 700 && l.x1 > lo && l.x0 < hi) return false;
        return true;
    }

    // Walks in from the side of the view to (x, z) by time `arrive`, from whichever side
    // is clear; returns that time. With both sides blocked the person is there from the start.
    double walkIn(const std::string& who, int x, int z, double start) {
        int side = rng_.chance(50) ? 1 : -1;
        if (!laneClear(z, side * offView(z), x)) side = -side;
        if (!laneClear(z, side * offView(z), x)) {
            line("key " + who + " 0 pos " + n(x) + " " + n(z) + " face 0");
            return 0;
        }
        const int fromX = side * offView(z);
        const double arrive = start + std::abs(x - fromX) / double(kWalkSpeed);
        lanes_.push_back({z, std::min(x, fromX), std::max(x, fromX)});
        line("key " + who + " " + t(start) + " pos " + n(fromX) + " " + n(z) + " face " + n(side > 0 ? -90 : 90));
        line("key " + who + " " + t(arrive) + " pos " + n(x) + " " + n(z));
        return arrive;
    }

    void standStill(const std::string& who, int x, int z, int face) {
        line("key " + who + " 0 pos " + n(x) + " " + n(z) + " face " + n(face));
    }

    // Arrival then face the sensor (or turn the back to it) with an arm gesture.
    void gesture(const std::string& who, double from, const char* right, const char* left) {
        if (from > duration_ - 1.5) return;
        line("key " + who + " " + t(from) + " right down left down");
        line("key " + who + " " + t(from + 0.8) + " right " + right + " left " + left);
        const double back = std::min(duration_, from + 0.8 + rng_.range(15, 40) / 10.0);
        line("key " + who + " " + t(back) + " right " + right + " left " + left);
        if (back + 0.8 < duration_) line("key " + who + " " + t(back + 0.8) + " right down left down");
    }

    // The first person (or two) do what the theme says.
    void themePeople() {
        int x = 0, z = 0;
        switch (theme_) {
            case Theme::Standing: {
                const int count = rng_.range(1, kMaxPersons);
                for (int i = 0; i < count; ++i) {
                    if (!standingSpot(kNearest + 300, &x, &z)) break;
                    const std::string who = person();
                    standStill(who, x, z, rng_.chance(20) ? 180 : rng_.range(-30, 30));
                    taken_.push_back({x, z, 400});
                }
                break;
            }
            case Theme::WalkIn:
            case Theme::Pointing:
            case Theme::Waving:
            case Theme::Psi:
            case Theme::Behind: {
                if (!standingSpot(kNearest + 300, &x, &z)) break;
                const std::string who = person();
                const bool walk = theme_ == Theme::WalkIn || rng_.chance(50);
                double ready = 0;
                if (walk) ready = walkIn(who, x, z, rng_.range(0, 20) / 10.0);
                else standStill(who, x, z, 0);
                const int face = theme_ == Theme::Behind ? 180 : rng_.range(-25, 25);
                line("key " + who + " " + t(ready + 0.6) + " face " + n(face));
                taken_.push_back({x, z, 400});
                const char* arm = theme_ == Theme::Pointing ? "point" : theme_ == Theme::Waving ? "wave"
                                  : theme_ == Theme::Psi ? "psi" : theme_ == Theme::Behind ? (rng_.chance(50) ? "point" : "down")
                                                                                          : "front";
                const bool both = theme_ == Theme::Psi;
                gesture(who, ready + 1.0, arm, both ? arm : "down");
                break;
            }
            case Theme::ArmsRaised: {
                if (!standingSpot(kNearest + 500, &x, &z)) break;
                const std::string who = person();
                const char* arms = rng_.chance(50) ? "up" : rng_.chance(50) ? "psi" : "wave";
                line("key " + who + " 0 right " + arms + " left " + (std::string(arms) == "wave" ? "down" : arms));
                const double ready = walkIn(who, x, z, 0);
                line("key " + who + " " + t(ready + 0.6) + " face 0");
                taken_.push_back({x, z, 400});
                break;
            }
            case Theme::Touching: touching(); break;
            case Theme::Desk: desk(); break;
            case Theme::Carry: carry(); break;
            case Theme::Furniture: break;
        }
    }

    // Two people shoulder to shoulder; sometimes one rests a hand on the other's shoulder.
    void touching() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 600, &x, &z)) return;
        const std::string a = person(), b = person();
        const int gap = int(0.14 * heights_[0] + 0.14 * heights_[1]) + rng_.range(0, 40);
        standStill(a, x - gap / 2, z, 0);
        standStill(b, x + gap - gap / 2, z + rng_.range(-80, 80), 0);
        taken_.push_back({x, z, gap / 2 + 400});
        // a stands on the image's left (-x): facing the sensor, their left hand is on b's side.
        if (rng_.chance(60)) line("key " + a + " 1.5 left down");
        if (rng_.chance(60)) line("key " + a + " 2.5 left on " + b);
        gesture(b, rng_.range(20, 50) / 10.0, rng_.chance(50) ? "point" : "wave", "down");
    }

    // A person seated at a desk in front of the sensor, which stands on the monitor.
    void desk() {
        const int z = rng_.range(900, 1400);
        const int tableZ = z / 2 - 100;
        const int tableDepth = 700;
        const int top = sensorHeight_ - kMonitorBelowSensor;
        line("table desk at 0 " + n(tableZ) + " size 1400 " + n(top) + " " + n(tableDepth) + " color " + color(90, 200));
        line("monitor screen at 0 -60 yaw 180 lift " + n(top) + " color 30 30 34");
        const int seat = rng_.range(420, 480);
        const int chairZ = z + 60;
        const char* kind = rng_.chance(50) ? "officechair" : "chair";
        line(std::string(kind) + " seat_of_p1 at 0 " + n(chairZ) + " seat " + n(seat) + " color " + color(20, 160));
        const std::string who = person();
        line("key " + who + " 0 pos 0 " + n(z) + " face 0 sit " + n(seat));
        taken_.push_back({0, tableZ, 800});
        taken_.push_back({0, chairZ, 450});
        const char* arm = rng_.chance(60) ? "point" : "front";
        gesture(who, rng_.range(10, 30) / 10.0, arm, "down");
    }

    // A person carries a box in, puts it down and walks out again.
    void carry() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 800, &x, &z)) return;
        const int w = rng_.range(300, 500), h = rng_.range(250, 450), d = rng_.range(250, 400);
        line("box parcel at " + n(x) + " " + n(z) + " size " + n(w) + " " + n(h) + " " + n(d) + " color " + color(120, 210));
        const std::string who = person();
        const double arrive = walkIn(who, x, z - 450, 0);
        const double put = std::max(arrive + 0.3, std::min(arrive + 1.0, duration_ - 2.5));
        line("key " + who + " " + t(put) + " face 0");
        line("carry " + who + " parcel from 0 until " + t(std::max(put + 0.5, kMinCarrySeconds + 0.2)));
        const int side = rng_.chance(50) ? 1 : -1;
        const double leave = std::max(put, kMinCarrySeconds) + 1.2;
        line("key " + who + " " + t(leave) + " pos " + n(x) + " " + n(z - 450) + " face " + n(side * 90));
        line("key " + who + " " + t(leave + 0.1) + " face " + n(side * 90));
        const int outX = side * offView(z - 450);
        lanes_.push_back({z - 450, std::min(x, outX), std::max(x, outX)});
        line("key " + who + " " + t(leave + std::abs(outX - x) / double(kWalkSpeed)) + " pos " + n(outX) + " " + n(z - 450));
        taken_.push_back({x, z, 350});
        taken_.push_back({x, z - 450, 350});
    }

    // Others: standing around, walking in, or seen from behind.
    void extraPerson() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 500, &x, &z)) return;
        const std::string who = person(rng_.chance(15));
        taken_.push_back({x, z, 400});
        switch (rng_.range(0, 3)) {
            case 0: standStill(who, x, z, rng_.range(-40, 40)); break;
            case 1: standStill(who, x, z, 180); break;
            case 2: {
                const double ready = walkIn(who, x, z, rng_.range(0, 40) / 10.0);
                line("key " + who + " " + t(ready + 0.6) + " face 0");
                break;
            }
            default:
                standStill(who, x, z, rng_.range(-20, 20));
                gesture(who, rng_.range(10, 50) / 10.0, rng_.chance(50) ? "wave" : "point", "down");
        }
    }

    // ---- furniture: some in view from the start, the rest along the walls ----
    void furniture() {
        const int count = rng_.range(theme_ == Theme::Furniture ? 3 : 1, 6);
        for (int i = 0; i < count; ++i) piece(i < 2 || theme_ == Theme::Furniture);
    }

    void piece(bool inView) {
        static const char* const kinds[] = {"chair", "officechair", "table", "coatstand", "lamp", "plant", "box"};
        const std::string kind = rng_.pick(kinds);
        const int radius = kind == "table" ? 750 : kind == "box" ? 500 : 380;
        int x = 0, z = 0;
        bool placed = false;
        for (int attempt = 0; attempt < 40 && !placed; ++attempt) {
            z = inView ? rng_.range(1500, std::max(1600, roomDepth_ - radius - 100))
                       : rng_.range(std::max(1500, roomDepth_ - 1500), roomDepth_ - radius - 50);
            const int half = inView ? halfView(z) * 4 / 5 : roomWidth_ / 2 - radius - 50;
            x = rng_.range(-half, half);
            placed = free(x, z, radius);
        }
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
        } else {
            line(kind + " " + name + at + yaw + " color " + color(30, 200));
        }
    }

    Rng rng_;
    uint32_t seed_;
    double duration_;
    Theme theme_ = Theme::Standing;
    std::ostringstream out_;
    int roomWidth_ = 6000, roomDepth_ = 5000, sensorHeight_ = 1000;
    int persons_ = 0, pieces_ = 0;
    std::vector<int> heights_;
    std::vector<Spot> taken_;
    std::vector<Lane> lanes_;
};

}  // namespace

std::string randomSceneText(uint32_t seed, double durationSeconds) { return Writer(seed, durationSeconds).write(); }

}  // namespace scenes
