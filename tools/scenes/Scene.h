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
// rest > 0: the hand rests on the near shoulder of person restOn (an id), whatever
// the angles (rest is how far it has got there, 0 to 1, while interpolating).
struct ArmPose {
    float upperRaise = 8, upperSwing = 0, foreRaise = 10, foreSwing = 30, wave = 0;
    float rest = 0;
    int restOn = 0;
};

// How far a person has sat down (0 standing, 1 seated: thighs level on a seat of
// seatHeight above the floor, knees bent, feet on the floor).
struct Sitting {
    float amount = 0, seatHeight = 450;
};

template <typename T>
struct Key {
    double time = 0;
    T value{};
};

struct FloorPoint {
    float x = 0, z = 0;
};

enum class HairStyle : uint8_t { Short, Long };
// Loose clothes hide the body's outline: a wide shirt, a skirt to the knees, a coat.
enum class Clothes : uint8_t { Fitted, Loose, Skirt, Coat };

struct Person {
    std::string name;
    int line = 0;  // where it is declared, for messages
    float height = 1750;
    float build = 1.0f;  // girth relative to an average body of that height
    Rgb skin{224, 172, 140}, hair{70, 48, 30}, shirt{60, 90, 150}, trousers{50, 52, 64}, shoes{35, 30, 28};
    HairStyle hairStyle = HairStyle::Short;
    Clothes clothes = Clothes::Fitted;
    float sway = 0;  // mm: the slow sway and breathing of someone standing, 0 for none
    // Each channel is interpolated on its own and holds its first and last values
    // before and after its keys: positions linearly (walking speed), the rest smoothly.
    std::vector<Key<FloorPoint>> position;
    std::vector<Key<float>> facing;  // 0 faces the sensor, 90 faces +x (the image's right)
    std::vector<Key<float>> lean;    // forward bend of the upper body
    std::vector<Key<ArmPose>> leftArm, rightArm;  // the person's own left and right
    std::vector<Key<Sitting>> sitting;
};

// A box standing on the floor (or lifted), turned about the vertical.
struct Box {
    std::string name;
    float x = 0, z = 0;  // centre of its base on the floor
    float width = 1000, height = 1000, depth = 1000;  // along x, y, z before turning
    float yaw = 0, lift = 0;
    Rgb color{120, 90, 60};
};

enum class FurnitureKind : uint8_t { Chair, OfficeChair, Table, CoatStand, Lamp, Plant, Monitor, Sofa, Armchair };

// A piece of furniture built from several solids. yaw 0 turns its front (a seat's,
// a screen's) towards the sensor; positive yaw turns it like a person's face.
struct Furniture {
    FurnitureKind kind = FurnitureKind::Chair;
    std::string name;
    float x = 0, z = 0, yaw = 0, lift = 0;
    float width = 0, height = 0, depth = 0;  // overall size; the kind sets the defaults
    float seat = 450;      // chairs, sofas, armchairs: seat height
    int coats = 1;         // coat stand: coats hanging on it
    bool hat = false;      // coat stand: a hat on top
    Rgb color{120, 90, 60};
};

// A person carries a box from `from` until `until`: picked up (from where it stands)
// in front of the body with both hands, then put down on the floor where it is at
// `until`, where it stays.
struct Carry {
    size_t person = 0, box = 0;  // indices into Scene::persons and Scene::boxes
    double from = 0, until = 0;
};
// Picking a box up and putting it down take this long each.
constexpr double kCarryHandlingSeconds = 0.6;
constexpr double kMinCarrySeconds = 3 * kCarryHandlingSeconds;

// The room: floor, back wall at z = depth, side walls at x = +-width/2, ceiling.
struct Room {
    float width = 6000, depth = 5000, height = 2700;
    Rgb wall{214, 205, 186}, floor{150, 108, 72}, ceiling{235, 235, 230};
};

enum class SensorModelKind { Realistic, Ideal };

struct Scene {
    std::string name;
    std::string family = "misc";  // the kind of scene, for reports per family
    int frames = 90;  // at 30 per second
    uint32_t seed = 1;
    float sensorHeight = 1000;  // mm above the floor
    float sensorPitch = 0;      // degrees the sensor looks down from level
    int blankFrames = 0;        // the first frames carry no readings at all
    bool mirror = false;        // the depth node's mirror on: images flipped left-right
    SensorModelKind sensorModel = SensorModelKind::Realistic;
    Room room;
    std::vector<Box> boxes;
    std::vector<Furniture> furniture;
    std::vector<Person> persons;  // person ids are 1 + the index
    std::vector<Carry> carries;
};

constexpr int kFramesPerSecond = 30;
constexpr size_t kMaxPersons = 100, kMaxBoxes = 1000, kMaxFurniture = 200;

// Parses scene text; sourceName (usually the file path) prefixes every message:
// "<sourceName>:<line>: <what is wrong>". On failure *scene is left unspecified.
bool parseScene(const std::string& text, const std::string& sourceName, Scene* scene, std::string* error);
bool loadSceneFile(const std::string& path, Scene* scene, std::string* error);

}  // namespace scenes
