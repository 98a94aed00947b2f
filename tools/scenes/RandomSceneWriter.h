#pragma once
// What both series of random scenes share: one small generator of our own (not the
// standard distributions, whose output the library may change), the scene file's text
// with every number written whole, the room and the sensor, people with random bodies,
// places to stand and lanes to walk clear of each other and of the furniture.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace scenes {
namespace random_scene {

// The ranges drawn from.
constexpr int kMinRoomWidth = 4500, kMaxRoomWidth = 8000, kMinRoomDepth = 4500, kMaxRoomDepth = 7000;
constexpr int kMinSensorHeight = 500, kMaxSensorHeight = 1800, kMaxPitch = 20, kMaxBlankFrames = 30;
constexpr int kMinPersonHeight = 1100, kMaxPersonHeight = 2000, kMaxDrawnPersons = 4;
constexpr int kNearest = 700, kFarthest = 4500;  // where people stand, from the sensor
constexpr double kHalfView = 0.5 * 1.0144686;    // half the horizontal field of view, radians
constexpr double kHalfViewUp = 0.5 * 0.7898466;  // half the vertical field of view, radians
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

struct Spot {
    int x, z, radius;
};

// The band a person walks along.
struct Lane {
    int z, x0, x1;
};

class SceneWriter {
public:
    SceneWriter(uint32_t seed, double duration) : rng_(seed), seed_(seed), duration_(duration) {}
    virtual ~SceneWriter() = default;

protected:
    // ---- text ----
    void line(const std::string& s) { out_ << s << '\n'; }
    static std::string n(int v) { return std::to_string(v); }
    static std::string t(double seconds);
    std::string color(int lo = 20, int hi = 230);

    // ---- the scene's head: name, family, duration, noise seed; room and sensor ----
    void title(const char* family);
    void drawRoom();  // width, depth and height, written by roomLine
    void sensorLine(int pitch, int blank, bool mirror);
    void roomLine();

    // ---- people ----
    // A key of `who` at `time`: `what` is its channels ("pos 0 2000 face 90"). Written
    // at once; a series that gathers its keys first overrides it.
    virtual void emitKey(const std::string& who, double time, const std::string& what);
    int halfView(int z) const;
    // Beside the view where people come in and go, inside the room (in a narrow room
    // the side walls are in view: people come in through a door there).
    int offView(int z) const;
    int farthest() const;
    bool free(int x, int z, int radius) const;
    // A standing place in view, clear of everything placed so far.
    bool standingSpot(int nearest, int* x, int* z);
    // Declares a person with a random body; returns the name.
    std::string person(bool child = false);
    std::string person(int height);  // of that height
    std::string skin();
    // Whether a walk along z from x0 to x1 passes clear of everyone placed so far
    // (but the walker's own place, at x1) and of the others' walks.
    bool laneClear(int z, int x0, int x1) const;
    // Walks in from the side of the view to (x, z) by time `arrive`, from whichever side
    // is clear; returns that time. With both sides blocked the person is there from the start.
    double walkIn(const std::string& who, int x, int z, double start);
    void standStill(const std::string& who, int x, int z, int face);
    // Arrival then face the sensor (or turn the back to it) with an arm gesture.
    void gesture(const std::string& who, double from, const char* right, const char* left);

    // ---- furniture: some in view from the start, the rest along the walls ----
    // kinds: the furniture keywords drawn from (box among them for a box).
    void piece(bool inView, const char* const* kinds, size_t kindCount);
    // Whether something of that radius at (x, z) stands between the sensor and anything
    // placed so far.
    bool hidesSomething(int x, int z, int radius) const;

    Rng rng_;
    uint32_t seed_;
    double duration_;
    std::ostringstream out_;
    int roomWidth_ = 6000, roomDepth_ = 5000, roomHeight_ = 2700, sensorHeight_ = 1000, pitch_ = 0;
    int persons_ = 0, pieces_ = 0;
    int farthestSpot_ = 0;  // when set, standing places are no farther than this
    bool sightLines_ = false;  // when set, furniture hides nothing placed before it
    std::vector<int> heights_;
    std::vector<Spot> taken_;
    std::vector<Lane> lanes_;

private:
    std::string body(const std::string& name, int height);
};

// The second series' scene text (randomSceneText draws it for its seeds).
std::string seriesTwoSceneText(uint32_t seed, double durationSeconds);

}  // namespace random_scene
}  // namespace scenes
