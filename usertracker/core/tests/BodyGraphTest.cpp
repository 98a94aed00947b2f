// Pieces of one body that the sensor shows apart: each is joined to the part reached
// from the seed through its nearest node, a piece next to a joined piece too, and a
// piece far from everything stays apart.
#include <gtest/gtest.h>

#include <vector>

#include "BodyGraph.h"
#include "DepthCells.h"

namespace {

using usertracker::BodyGraph;

struct Block {
    int x0, y0, x1, y1;  // pixels, end exclusive
};

// The body: a trunk; a hand beside it; an arm beside the hand only, starting higher (so
// it is met before the hand is joined, and again after); a piece far away in a corner.
constexpr Block kTrunk{100, 100, 180, 300}, kHand{200, 100, 220, 140}, kArm{250, 60, 270, 200},
    kFar{560, 420, 600, 460};
constexpr uint16_t kDepthMm = 2000;

struct Fixture {
    usertracker::CameraModel camera;
    usertracker::DepthCells cells{camera};
    BodyGraph graph{cells};
    std::vector<int> members;
    std::vector<uint32_t> dist;
    std::vector<int> parent;

    Fixture() {
        std::vector<uint16_t> depth(size_t(camera.width) * camera.height, 0);
        for (const Block& b : {kTrunk, kHand, kArm, kFar})
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) depth[size_t(y) * camera.width + x] = kDepthMm;
        cells.update(depth.data(), false);
        for (int c = 0; c < cells.count(); ++c)
            if (cells.depth(c)) members.push_back(c);  // in image order, as a body's cells come
        graph.build(cells, members.data(), int(members.size()));
        dist.resize(graph.capacity());
        parent.resize(graph.capacity());
    }

    int nodeIn(const Block& b) const {
        return graph.nodeNear(cells, (b.y0 + b.y1) / 4 * cells.width() + (b.x0 + b.x1) / 4);
    }
};

TEST(BodyGraph, PiecesNearTheBodyAreJoinedAndAFarOneStaysApart) {
    Fixture f;
    const int seed = f.nodeIn(kTrunk);
    f.graph.distances(&seed, 1, false, f.dist, &f.parent);
    const int hand = f.nodeIn(kHand), arm = f.nodeIn(kArm), far = f.nodeIn(kFar);
    ASSERT_TRUE(hand >= 0 && arm >= 0 && far >= 0);
    ASSERT_EQ(f.dist[hand], BodyGraph::kUnreached);  // apart before the islands are reached
    ASSERT_EQ(f.dist[arm], BodyGraph::kUnreached);

    f.graph.reachIslands(f.dist, &f.parent);
    EXPECT_NE(f.dist[hand], BodyGraph::kUnreached);
    EXPECT_NE(f.dist[arm], BodyGraph::kUnreached);
    EXPECT_GT(f.dist[arm], f.dist[hand]);
    EXPECT_EQ(f.dist[far], BodyGraph::kUnreached);
    // The arm's way back to the seed crosses the hand.
    bool viaHand = false;
    for (int node = arm, steps = 0; node >= 0 && steps < f.graph.nodeCount(); node = f.parent[node], ++steps) {
        const usertracker::Vec3 p = f.graph.point(node);
        const usertracker::Vec3 q = f.camera.toProjective(p);
        viaHand = viaHand || (q.x >= kHand.x0 && q.x < kHand.x1 && q.y >= kHand.y0 && q.y < kHand.y1);
    }
    EXPECT_TRUE(viaHand);
}

// A second body in the same graph starts afresh: what was passed over before is tried again.
TEST(BodyGraph, EachCallJoinsAfresh) {
    Fixture f;
    const int seed = f.nodeIn(kTrunk), farSeed = f.nodeIn(kFar);
    f.graph.distances(&farSeed, 1, false, f.dist, &f.parent);
    f.graph.reachIslands(f.dist, &f.parent);
    EXPECT_EQ(f.dist[seed], BodyGraph::kUnreached);  // everything else lies far from the corner

    f.graph.distances(&seed, 1, false, f.dist, &f.parent);
    f.graph.reachIslands(f.dist, &f.parent);
    EXPECT_NE(f.dist[f.nodeIn(kArm)], BodyGraph::kUnreached);
    EXPECT_EQ(f.dist[farSeed], BodyGraph::kUnreached);
}

}  // namespace
