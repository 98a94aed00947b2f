// The foreground pass gives each cell the verdict of its definition (nearer than the
// known scene, beside or in front of a person's place where the scene is unknown,
// never the floor), whichever way it computes it, in a room whose static scene is
// partly learned, partly unknown and partly held by people.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BackgroundModel.h"
#include "DepthCells.h"
#include "FloorPlane.h"
#include "Foreground.h"
#include "Segmentation.h"
#include "SyntheticScene.h"

namespace {

using namespace usertracker;

fixture::Scene room(float personX, float personZ) {
    fixture::Scene s;
    s.boxes.push_back({{-1400, s.floorY, 3000}, {-900, s.floorY + 1850, 3400}});
    s.boxes.push_back({{300, s.floorY, 2500}, {1300, s.floorY + 750, 3100}});
    s.people.push_back(fixture::standingPerson(personX, personZ, 1750, fixture::Arm::Side, fixture::Arm::Down,
                                               s.floorY));
    return s;
}

struct Case {
    const char* name;
    int width, height;
    bool floorKnown;
};

class ForegroundMatchesItsDefinition : public ::testing::TestWithParam<Case> {};

TEST_P(ForegroundMatchesItsDefinition, EveryCell) {
    CameraModel camera;
    camera.width = GetParam().width;
    camera.height = GetParam().height;
    DepthCells cells(camera);
    FloorPlane floor(cells.count());
    BackgroundModel background(cells.count());
    std::vector<uint16_t> frame(static_cast<size_t>(camera.width) * camera.height);
    std::vector<uint8_t> owned(cells.count()), foreground(cells.count()), personsPlace(cells.count());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> owner(0, 9), noise(-60, 60);
    // The person walks across while the scene is learned; cells are owned at random,
    // so that every state of the scene shows somewhere.
    for (int f = 0; f < 12; ++f) {
        room(-900.0f + 150.0f * f, 2000.0f + 40.0f * f).render(camera, frame.data());
        for (uint16_t& d : frame)
            if (d != 0) d = static_cast<uint16_t>(d + noise(random));
        cells.update(frame.data(), false);
        if (f == 0 && GetParam().floorKnown) {
            ASSERT_TRUE(floor.fit(cells, nullptr));
        }
        for (uint8_t& o : owned) {
            const int k = owner(random);
            o = k < 2 ? kPersonCell : k < 4 ? kCandidateCell : kNobodysCell;
        }
        background.update(cells, owned.data());
    }
    classifyForeground(cells, floor, background, foreground.data(), personsPlace.data());
    int nearer = 0, unknown = 0, held = 0, onFloor = 0;
    for (int i = 0; i < cells.count(); ++i) {
        const uint16_t z = cells.depth(i), heldHere = background.held(i);
        const bool floorCell = z != 0 && floor.onFloor(cells.point(i));
        bool fg = false;
        if (z != 0 && !floorCell)
            fg = background.known(i) ? background.isNearer(i, z) : heldHere == 0 || z < heldHere + Segmentation::kSameBodyMm;
        ASSERT_EQ(foreground[i], fg) << "cell " << i % cells.width() << "," << i / cells.width();
        ASSERT_EQ(personsPlace[i], heldHere != 0) << "cell " << i % cells.width() << "," << i / cells.width();
        nearer += fg && background.known(i);
        unknown += fg && !background.known(i);
        held += heldHere != 0;
        onFloor += floorCell;
    }
    // The room shows every case the pass tells apart.
    EXPECT_GT(nearer, 0);
    EXPECT_GT(unknown, 0);
    EXPECT_GT(held, 0);
    EXPECT_EQ(onFloor > 0, GetParam().floorKnown);
}

INSTANTIATE_TEST_SUITE_P(Rooms, ForegroundMatchesItsDefinition,
                         ::testing::Values(Case{"vga", 640, 480, true}, Case{"vgaFloorUnknown", 640, 480, false},
                                           Case{"oddSizes", 157, 119, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
