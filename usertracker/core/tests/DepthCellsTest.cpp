// The cells of a frame, whichever way the row kernels take it (vectorised or not,
// mirrored or not, odd sizes): each cell the nearest valid reading of its pixels,
// each pixel on its cell's surface when it reads within the segmentation's jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "DepthCells.h"
#include "Segmentation.h"

namespace {

using usertracker::CameraModel;
using usertracker::DepthCells;
using usertracker::kCellSize;
using usertracker::Segmentation;

// Readings near every edge the kernels decide on: none, invalid (at and beyond the
// largest depth), the cell's nearest, just within and just beyond its surface.
std::vector<uint16_t> edgyFrame(const CameraModel& camera, uint32_t seed) {
    // The seed alone decides the frame, so the seed printed by a failing assertion is enough to
    // replay it.
    std::mt19937 random(seed);
    const int w = camera.width, h = camera.height;
    std::vector<uint16_t> frame(static_cast<size_t>(w) * h);
    // The base stays 200 below maxDepth, so z itself is a valid reading. With maxDepth 10000 it
    // runs up to 9800, and adding far can carry a pixel past the limit.
    std::uniform_int_distribution<int> base(300, camera.maxDepth - 200), kind(0, 7), far(0, 3000);
    for (int y = 0; y < h; y += kCellSize)
        for (int x = 0; x < w; x += kCellSize) {
            const int z = base(random);
            // Truncation gives the largest whole difference still within the jump. If the jump
            // were 62.7, limit would be 62: z + 62 is on the surface and z + 63 is just off it.
            const int limit = static_cast<int>(Segmentation::jumpMm(static_cast<float>(z)));
            for (int dy = 0; dy < kCellSize && y + dy < h; ++dy)
                for (int dx = 0; dx < kCellSize && x + dx < w; ++dx) {
                    const int choice = kind(random);
                    // Choices 6 and 7 both fall through to z. A block may still hold no pixel at
                    // z, which is why the test works out the nearest reading from the frame
                    // instead of relying on this base.
                    const int reading = choice == 0   ? 0
                                        : choice == 1 ? camera.maxDepth + far(random) % 4
                                        : choice == 2 ? 65535
                                        : choice == 3 ? z + limit
                                        : choice == 4 ? z + limit + 1
                                        : choice == 5 ? z + far(random)
                                                      : z;
                    frame[static_cast<size_t>(y + dy) * w + x + dx] = static_cast<uint16_t>(std::min(reading, 65535));
                }
        }
    return frame;
}

struct Case {
    const char* name;
    int width, height;
    bool mirrored;
};

class DepthCellsMatchTheirPixels : public ::testing::TestWithParam<Case> {};

TEST_P(DepthCellsMatchTheirPixels, NearestReadingAndSurfacePerPixel) {
    CameraModel camera;
    camera.width = GetParam().width;
    camera.height = GetParam().height;
    camera.maxDepth = 10000;
    const bool mirrored = GetParam().mirrored;
    const int w = camera.width, h = camera.height;
    // One object takes all three frames, so anything update leaves over from the previous frame
    // shows as a mismatch.
    DepthCells cells(camera);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const std::vector<uint16_t> frame = edgyFrame(camera, seed);
        cells.update(frame.data(), mirrored);
        // The unmirrored view the cells stand for.
        auto reading = [&](int x, int y) { return frame[static_cast<size_t>(y) * w + (mirrored ? w - 1 - x : x)]; };
        int valid = 0;
        for (int cy = 0; cy < cells.height(); ++cy)
            for (int cx = 0; cx < cells.width(); ++cx) {
                const int x0 = cx * kCellSize, y0 = cy * kCellSize;
                // The two offsets per axis match a cell size of 2. At an odd edge the second is
                // clamped onto the first: with width 37, the cell starting at column 36 reads
                // column 36 twice, which cannot change a minimum.
                const int xs[2] = {x0, std::min(x0 + 1, w - 1)}, ys[2] = {y0, std::min(y0 + 1, h - 1)};
                uint16_t nearest = 0;
                for (int y : ys)
                    for (int x : xs) {
                        const uint16_t r = reading(x, y);
                        // Zero means both no reading and nothing found yet, so it needs its own
                        // test on each side. The upper bound is exclusive: from 0, 10000, 2340 and
                        // 2300 the nearest is 2300.
                        if (r != 0 && r < camera.maxDepth && (nearest == 0 || r < nearest)) nearest = r;
                    }
                const int cell = cy * cells.width() + cx;
                ASSERT_EQ(cells.depth(cell), nearest) << "cell " << cx << "," << cy << " seed " << seed;
                valid += nearest != 0;
                // These comparisons are exact, also for an empty cell, where nearest is 0: the
                // stored point must equal what pointAt computes for the same depth, not just come
                // close to it.
                EXPECT_EQ(cells.point(cell).z, static_cast<float>(nearest));
                EXPECT_EQ(cells.point(cell).x, cells.pointAt(cell, nearest).x);
                EXPECT_EQ(cells.point(cell).y, cells.pointAt(cell, nearest).y);
                for (int y : ys)
                    for (int x : xs) {
                        const uint16_t r = reading(x, y);
                        const float z = nearest;
                        // Only zero is ruled out here, not readings at or beyond maxDepth. Such a
                        // pixel is never the cell's nearest, yet it counts as on the surface if it
                        // lies within the jump of a nearest reading just below the limit.
                        const bool surface = r != 0 && std::fabs(r - z) <= Segmentation::jumpMm(z);
                        ASSERT_EQ(cells.onSurface(x, y), surface) << "pixel " << x << "," << y << " seed " << seed;
                    }
            }
        EXPECT_EQ(cells.validCount(), valid);
    }
}

// In the mirrored odd width, cells no longer line up with the generator's blocks: view columns 0
// and 1 are frame columns 36 and 35, which were drawn around two different bases.
INSTANTIATE_TEST_SUITE_P(Frames, DepthCellsMatchTheirPixels,
                         ::testing::Values(Case{"vga", 640, 480, false}, Case{"vgaMirrored", 640, 480, true},
                                           Case{"oddSizes", 37, 23, false}, Case{"oddSizesMirrored", 37, 23, true},
                                           Case{"shortOfOneKernelStep", 14, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
