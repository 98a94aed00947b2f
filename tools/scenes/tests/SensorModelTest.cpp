// The realistic sensor model, measured on rendered frames.
#include "Renderer.h"
#include "SceneTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using scenes::Renderer;
using scenes::testing::sceneFrom;

constexpr int kW = 640, kH = 480;
const double kFocal = Renderer::defaultSensor().focalX;
const double kFb8 = kFocal * 75 * 8;  // depth times disparity steps

std::vector<uint16_t> depthOf(const std::string& sceneText, int frame = 0) {
    Renderer r(sceneFrom(sceneText));
    std::vector<uint16_t> depth(kW * kH);
    EXPECT_TRUE(r.renderFrame(frame, depth.data(), nullptr, nullptr));
    return depth;
}

double zeroShare(const std::vector<uint16_t>& depth, int x0, int x1, int y0, int y1) {
    int zeros = 0, all = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            zeros += depth[y * kW + x] == 0;
            ++all;
        }
    return double(zeros) / all;
}

TEST(SensorModel, ReadingsStayInsideTheWorkingRange) {
    struct Case { const char* what; const char* model; uint16_t lowest, highest; bool nearBoxRead; };
    const Case cases[] = {
        {"realistic", "realistic", 500, 8000, false},
        {"ideal", "ideal", 1, Renderer::kMaxDepth - 1, true},
    };
    for (const Case& c : cases) {
        // A box 300 mm in front of the sensor, the back wall 12 m away.
        const std::vector<uint16_t> depth = depthOf(std::string("duration 1\nsensor model ") + c.model +
                                                    "\nroom width 30000 depth 12000 height 10000\n"
                                                    "box near at 0 400 size 300 1200 200\n");
        uint16_t lo = 0xFFFF, hi = 0;
        for (uint16_t d : depth)
            if (d) {
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
        EXPECT_GE(lo, c.lowest) << c.what;
        EXPECT_LE(hi, c.highest) << c.what;
        EXPECT_EQ(depth[240 * kW + 320], c.nearBoxRead ? 300 : 0) << c.what;
        EXPECT_EQ(depth[240 * kW + 10], 0) << c.what;
        EXPECT_GT(hi, 3000) << c.what;
    }
}

TEST(SensorModel, DepthIsQuantisedDisparity) {
    const double fb8 = kFb8;
    // A slanted board covers about 1 to 2.7 m, the floor 2.4 to 6 m.
    const std::vector<uint16_t> depth =
        depthOf("duration 1\nroom depth 6000\nbox board at -300 1800 size 2400 1500 100 yaw 55\n");
    std::map<uint16_t, int> values;
    for (uint16_t d : depth)
        if (d) ++values[d];
    ASSERT_GT(values.size(), 50u);
    for (const auto& [d, count] : values) {
        const double k = std::round(fb8 / d);
        EXPECT_EQ(d, uint16_t(std::lround(fb8 / k))) << d;
    }
    // Neighbouring depth steps widen with the square of the distance.
    auto stepAt = [&](double z) {
        auto above = values.lower_bound(uint16_t(z));
        auto below = std::prev(above);
        return double(above->first - below->first);
    };
    EXPECT_NEAR(stepAt(1500), 1500.0 * 1500 / fb8, 1.5);
    EXPECT_NEAR(stepAt(3000), 3000.0 * 3000 / fb8, 1.5);
    EXPECT_NEAR(stepAt(5500), 5500.0 * 5500 / fb8, 1.5);
}

// A wall exactly between two disparity steps: the noise splits the readings between
// the two neighbouring depths, differently from frame to frame, without bias.
TEST(SensorModel, NoiseIsSmallUnbiasedAndChangesEveryFrame) {
    const double fb8 = kFb8;
    const double wall = fb8 / 172.5;  // about 2003.5 mm
    const uint16_t nearer = uint16_t(std::lround(fb8 / 173)), farther = uint16_t(std::lround(fb8 / 172));
    const std::string scene = "duration 1\nroom depth " + std::to_string(wall) + "\n";
    std::vector<uint16_t> previous;
    for (int frame : {0, 1, 2}) {
        const std::vector<uint16_t> depth = depthOf(scene, frame);
        int n = 0, f = 0, other = 0;
        double sum = 0;
        for (int y = 60; y < 300; ++y)
            for (int x = 100; x < 540; ++x) {
                const uint16_t d = depth[y * kW + x];
                n += d == nearer;
                f += d == farther;
                other += d != nearer && d != farther;
                sum += d;
            }
        const double all = n + f + other;
        EXPECT_EQ(other, 0) << frame;
        EXPECT_GT(n / all, 0.2) << frame;
        EXPECT_GT(f / all, 0.2) << frame;
        EXPECT_NEAR(sum / all, wall, 2.5) << frame;
        if (!previous.empty()) {
            EXPECT_NE(depth, previous);
        }
        previous = depth;
    }
}

TEST(SensorModel, ProjectorShadowLiesLeftOfForegroundEdges) {
    // A pillar 1500 mm away in front of a wall at 3000 mm.
    const std::vector<uint16_t> depth = depthOf("duration 1\nroom depth 3000\nbox pillar at 0 1600 size 400 2600 200\n");
    const double left = 320 - kFocal * 200 / 1500, right = 320 + kFocal * 200 / 1500;  // 243.2 and 396.8
    const double shadow = kFocal * 75 * (1.0 / 1500 - 1.0 / 3000);                     // 14.4 pixels
    const int rows0 = 40, rows1 = 380;
    EXPECT_GT(zeroShare(depth, int(std::ceil(left - shadow + 1.5)), int(left), rows0, rows1), 0.97);
    EXPECT_LT(zeroShare(depth, int(left - shadow) - 12, int(left - shadow) - 2, rows0, rows1), 0.03);
    EXPECT_LT(zeroShare(depth, int(right) + 3, int(right) + 25, rows0, rows1), 0.03);
    // Readings go missing at random right beside the jump, on either side.
    const double edge = zeroShare(depth, int(right) - 1, int(right) + 2, rows0, rows1);
    EXPECT_GT(edge, 0.05);
    EXPECT_LT(edge, 0.6);
    // The pillar itself reads about 1500 mm.
    EXPECT_NEAR(depth[200 * kW + 320], 1500, 8);
}

TEST(SensorModel, GrazingFloorLosesReadingsInTheDistance) {
    const std::vector<uint16_t> realistic = depthOf("duration 1\n");
    EXPECT_LT(zeroShare(realistic, 0, kW - 1, 460, kH - 1), 0.02);   // floor about 2.5 m away
    EXPECT_GT(zeroShare(realistic, 0, kW - 1, 356, 362), 0.15);      // floor about 4.9 m away
    EXPECT_LT(zeroShare(realistic, 0, kW - 1, 356, 362), 0.9);
    const std::vector<uint16_t> ideal = depthOf("duration 1\nsensor model ideal\n");
    EXPECT_EQ(zeroShare(ideal, 0, kW - 1, 0, kH - 1), 0.0);
}

}  // namespace
