/*
 * Builds furniture as lists of axis-aligned boxes, with heights measured from the floor and z
 * growing away from the sensor. The builders place their pieces through part(), which turns a
 * centre, a size and two heights into box corners. addAll() then appends a finished list to a
 * scene, where the boxes are rendered one by one.
 */
#include "Furniture.h"

namespace fixture {
namespace {

// A box from its centre on the floor plan, its size and the height of its bottom.
Box part(float x, float z, float width, float depth, float bottom, float top, float floorY) {
    return {{x - width / 2, floorY + bottom, z - depth / 2}, {x + width / 2, floorY + top, z + depth / 2}};
}

// The spans run between leg centres; the legs are 40 thick, so a span of 400 reaches 220 from the
// centre, just inside a seat of half-width 230.
void addLegs(std::vector<Box>& out, float x, float z, float spanX, float spanZ, float top, float floorY) {
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) out.push_back(part(x + sx * spanX / 2, z + sz * spanZ / 2, 40, 40, 0, top, floorY));
}

}  // namespace

std::vector<Box> chairWithBack(float x, float z, float floorY) {
    std::vector<Box> out;
    addLegs(out, x, z, 400, 400, 430, floorY);
    out.push_back(part(x, z, 460, 460, 430, 470, floorY));              // seat
    // Centre 210 plus half the thickness, 20, gives 230: flush with the seat's rear edge.
    out.push_back(part(x, z + 210, 460, 40, 470, 900, floorY));         // back
    return out;
}

std::vector<Box> tableOnLegs(float x, float z, float floorY) {
    std::vector<Box> out;
    addLegs(out, x, z, 1100, 600, 720, floorY);
    out.push_back(part(x, z, 1200, 700, 720, 750, floorY));
    return out;
}

std::vector<Box> coatStand(float x, float z, float floorY) {
    return {part(x, z, 400, 400, 0, 40, floorY),       // feet
            part(x, z, 40, 40, 40, 1750, floorY),      // pole
            part(x, z - 60, 460, 200, 900, 1600, floorY),  // a coat on the hooks
            part(x, z - 40, 300, 260, 1640, 1660, floorY), // hat brim
            part(x, z - 40, 180, 180, 1660, 1780, floorY)};  // hat crown
}

std::vector<Box> floorLamp(float x, float z, float floorY) {
    return {part(x, z, 300, 300, 0, 30, floorY), part(x, z, 30, 30, 30, 1500, floorY),
            part(x, z, 380, 380, 1500, 1750, floorY)};
}

std::vector<Box> carriedBox(float x, float z, float floorY, bool held) {
    // Held, the box covers z - 525 to z - 175, leaving a gap in front of the carrier's centre.
    if (held) return {part(x, z - 350, 450, 350, 850, 1250, floorY)};
    return {part(x, z, 450, 350, 0, 400, floorY)};
}

void addAll(Scene& scene, const std::vector<Box>& parts) {
    scene.boxes.insert(scene.boxes.end(), parts.begin(), parts.end());
}

}  // namespace fixture
