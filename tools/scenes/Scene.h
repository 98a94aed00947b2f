#pragma once
// A scene as its text file describes it: a room seen by a fixed depth sensor,
// static boxes of furniture, and people moved by keyframes. Lengths in mm,
// angles in degrees, times in seconds. The file format is in README.md.
#include <cstdint>
#include <string>
#include <vector>

namespace scenes {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// One arm: the upper arm's and the forearm's direction in the body's frame.
// raise 0 hangs down, 90 is horizontal, 180 points up (and beyond, tilting over to the
// other side); swing 0 lifts the segment out to the side, 90 to the front.
// wave > 0 swings the forearm's raise by that many degrees, 1.5 times a second.
struct ArmPose {
    float upperRaise = 8, upperSwing = 0, foreRaise = 10, foreSwing = 30, wave = 0;
};

template <typename T>
struct Key {
    double time = 0;
    T value{};
};

struct FloorPoint {
    float x = 0, z = 0;
};

struct Person {
    std::string name;
    int line = 0;  // where it is declared, for messages
    float height = 1750;
    float build = 1.0f;  // girth relative to an average body of that height
    Rgb skin{224, 172, 140}, hair{70, 48, 30}, shirt{60, 90, 150}, trousers{50, 52, 64}, shoes{35, 30, 28};
    // Each channel is interpolated on its own and holds its first and last values
    // before and after its keys: positions linearly (walking speed), the rest smoothly.
    std::vector<Key<FloorPoint>> position;
    std::vector<Key<float>> facing;  // 0 faces the sensor, 90 faces +x (the image's right)
    std::vector<Key<float>> lean;    // forward bend of the upper body
    std::vector<Key<ArmPose>> leftArm, rightArm;  // the person's own left and right
};

// A box standing on the floor (or lifted), turned about the vertical.
struct Box {
    std::string name;
    float x = 0, z = 0;  // centre of its base on the floor
    float width = 1000, height = 1000, depth = 1000;  // along x, y, z before turning
    float yaw = 0, lift = 0;
    Rgb color{120, 90, 60};
};

// The room: floor, back wall at z = depth, side walls at x = +-width/2, ceiling.
struct Room {
    float width = 6000, depth = 5000, height = 2700;
    Rgb wall{214, 205, 186}, floor{150, 108, 72}, ceiling{235, 235, 230};
};

enum class SensorModelKind { Realistic, Ideal };

struct Scene {
    std::string name;
    int frames = 90;  // at 30 per second
    uint32_t seed = 1;
    float sensorHeight = 1000;  // mm above the floor; the sensor looks level along +z
    SensorModelKind sensorModel = SensorModelKind::Realistic;
    Room room;
    std::vector<Box> boxes;
    std::vector<Person> persons;  // person ids are 1 + the index
};

constexpr int kFramesPerSecond = 30;
constexpr size_t kMaxPersons = 100, kMaxBoxes = 1000;

// Parses scene text; sourceName (usually the file path) prefixes every message:
// "<sourceName>:<line>: <what is wrong>". On failure *scene is left unspecified.
bool parseScene(const std::string& text, const std::string& sourceName, Scene* scene, std::string* error);
bool loadSceneFile(const std::string& path, Scene* scene, std::string* error);

}  // namespace scenes
