// The static scene learned cell by cell: each case is one cell's history (its
// readings and who owns it, frame by frame) with the scene's depth expected at some
// frames. Every case runs in fifteen cells of a row of sixteen, beside a cell that
// never settles (it keeps the scene of its group of eight unknown), so that it is
// learned both in groups of cells taken together and cell by cell.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BackgroundModel.h"
#include "DepthCells.h"

namespace {

using namespace usertracker;

struct Step {
    uint16_t z;
    uint8_t owner;
};

struct Expected {
    int frame;
    uint16_t scene;  // 0: unknown
    uint16_t held;
};

struct Case {
    const char* name;
    std::function<Step(int)> at;
    std::vector<Expected> expected;
};

constexpr int kColumns = 16, kFrames = 126;

// Frames 0 to 4 learn a depth (a reading waited on, then four frames like it), then `after`.
std::function<Step(int)> learnedThen(uint16_t learned, std::function<Step(int)> after) {
    return [=](int f) { return f < 5 ? Step{learned, kNobodysCell} : after(f); };
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"blendsAnEighthOfTheDifference",
         learnedThen(2000, [](int f) { return Step{static_cast<uint16_t>(f == 5 ? 2064 : f == 6 ? 1950 : 2001), kNobodysCell}; }),
         {{3, 0, 0}, {4, 2000, 0}, {5, 2008, 0}, {6, 2001, 0}, {7, 2001, 0}}},
        {"fartherReplacesAfterFourFrames", learnedThen(2000, [](int) { return Step{3000, kNobodysCell}; }),
         {{7, 2000, 0}, {8, 3000, 0}}},
        {"nearerReplacesOnlyAfter120Frames", learnedThen(3000, [](int) { return Step{2000, kNobodysCell}; }),
         {{123, 3000, 0}, {124, 2000, 0}}},
        {"aReadingAlikeRestartsTheCount",
         learnedThen(2000, [](int f) { return Step{static_cast<uint16_t>(f == 8 ? 2000 : 3000), kNobodysCell}; }),
         {{11, 2000, 0}, {12, 3000, 0}}},
        {"noReadingChangesNothing",
         learnedThen(2000, [](int f) { return Step{static_cast<uint16_t>(f <= 20 ? 0 : 3000), kNobodysCell}; }),
         {{20, 2000, 0}, {23, 2000, 0}, {24, 3000, 0}}},
        {"aPersonInFrontCountsNothingAndResetsNothing",
         learnedThen(2000, [](int f) { return f == 8 ? Step{1500, kPersonCell} : Step{3000, kNobodysCell}; }),
         {{8, 2000, 0}, {9, 3000, 0}}},
        {"aPersonsPlaceHoldsTheFarthestAndRevealsTheSceneAtOnce",
         [](int f) {
             return f < 5 ? Step{static_cast<uint16_t>(f < 3 ? 2500 : f == 3 ? 2600 : 2550), kPersonCell}
                          : Step{3000, kNobodysCell};
         },
         {{4, 0, 2600}, {5, 3000, 0}}},
        {"aCandidatesCellsAreLearnedAfterThirtyFrames", [](int) { return Step{2000, kCandidateCell}; },
         {{29, 0, 0}, {30, 2000, 0}}},
    };
    return all;
}

TEST(BackgroundModel, LearnsEachCellByItsHistory) {
    const std::vector<Case>& table = cases();
    CameraModel camera;
    camera.width = kColumns * kCellSize;
    camera.height = static_cast<int>(table.size()) * kCellSize;
    DepthCells cells(camera);
    BackgroundModel background(cells.count());
    std::vector<uint16_t> frame(static_cast<size_t>(camera.width) * camera.height);
    std::vector<uint8_t> owned(cells.count());
    for (int f = 0; f < kFrames; ++f) {
        for (int row = 0; row < static_cast<int>(table.size()); ++row) {
            const Step step = table[row].at(f);
            for (int cx = 0; cx < kColumns; ++cx) {
                const bool unsettled = cx == kColumns - 1;
                const uint16_t z = unsettled ? static_cast<uint16_t>(1000 + 500 * (f % 2)) : step.z;
                owned[row * kColumns + cx] = unsettled ? kNobodysCell : step.owner;
                for (int y = row * kCellSize; y < (row + 1) * kCellSize; ++y)
                    for (int x = cx * kCellSize; x < (cx + 1) * kCellSize; ++x) frame[y * camera.width + x] = z;
            }
        }
        cells.update(frame.data(), false);
        background.update(cells, owned.data());
        for (int row = 0; row < static_cast<int>(table.size()); ++row)
            for (const Expected& e : table[row].expected) {
                if (e.frame != f) continue;
                for (int cx = 0; cx + 1 < kColumns; ++cx) {
                    const int i = row * kColumns + cx;
                    EXPECT_EQ(background.depths()[i], e.scene) << table[row].name << " frame " << f << " cell " << cx;
                    EXPECT_EQ(background.held(i), e.held) << table[row].name << " frame " << f << " cell " << cx;
                }
            }
    }
}

}  // namespace
