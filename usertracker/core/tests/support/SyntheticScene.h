#pragma once
// Small synthetic depth scenes for the tracker's tests: a floor, a back wall,
// boxes, and people made of capsules whose joints are known exactly.
#include <array>
#include <cstdint>
#include <vector>

#include "usertracker/Types.h"

namespace fixture {

using usertracker::Vec3;

enum class Arm { Down, Side, Forward, Psi, FrontOfChest, Up };

struct Capsule {
    Vec3 a, b;
    float radius;
};

struct Figure {
    std::array<Vec3, usertracker::kJointCount> joints;  // real world, mm
    std::vector<Capsule> parts;
    Vec3 joint(usertracker::Joint j) const { return joints[static_cast<int>(j)]; }
};

// A person of the given height standing with the feet centred at (x, floor, z),
// facing the sensor. "Left" is the person's own left (+x seen from the sensor).
Figure standingPerson(float x, float z, float height, Arm left, Arm right, float floorY);

struct Box {
    Vec3 min, max;
};

struct Scene {
    float floorY = -1000.0f;   // the sensor 1 m above the floor, looking level
    float wallZ = 4500.0f;     // 0: no wall
    bool blank = false;        // a sensor's first frames: no reading anywhere
    std::vector<Box> boxes;
    std::vector<Figure> people;

    // depth: camera.width * camera.height values in mm, 0 where nothing is hit in range.
    void render(const usertracker::CameraModel& camera, uint16_t* depth) const;
    bool sameAs(const Scene& other) const;
};

}  // namespace fixture
