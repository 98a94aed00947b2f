#pragma once
// One body's surface as a graph: nodes are 2x2 blocks of the body's cells (about
// 14 mm apart at 2 m), edges join neighbouring nodes with their 3D distance. Depth
// steps (a hand in front of the chest) are crossed only at a high price, so
// distances along the graph follow the limbs rather than jumping across them.
#include <cstdint>
#include <vector>

#include "DepthCells.h"

namespace usertracker {

class BodyGraph {
public:
    static constexpr uint32_t kUnreached = 0xffffffffu;
    static constexpr float kUnitsPerMm = 2.0f;  // distances are stored in half millimetres

    explicit BodyGraph(const DepthCells& cells);

    void build(const DepthCells& cells, const int* members, int count);

    int nodeCount() const { return static_cast<int>(points_.size()); }
    const Vec3& point(int node) const { return points_[node]; }
    // The node lies on the image's border: the body may go on beyond it.
    bool atImageEdge(int node) const {
        const int g = gridOfNode_[node], x = g % gridWidth_, y = g / gridWidth_;
        return x == 0 || y == 0 || x == gridWidth_ - 1 || y == gridHeight_ - 1;
    }
    // The graph's grid: one node per 2x2 cells at most.
    int gridWidth() const { return gridWidth_; }
    int gridHeight() const { return gridHeight_; }
    int gridX(int node) const { return gridOfNode_[node] % gridWidth_; }
    int gridY(int node) const { return gridOfNode_[node] / gridWidth_; }
    // The node at a grid position, -1 where the body is not (or outside the grid).
    int nodeAt(int gx, int gy) const {
        return gx < 0 || gy < 0 || gx >= gridWidth_ || gy >= gridHeight_ ? -1 : nodeOfGrid_[gy * gridWidth_ + gx];
    }
    // Node nearest (in the image) to a cell, searching outwards a little; -1 if none.
    int nodeNear(const DepthCells& cells, int cell) const;

    // Multi-source shortest distances over the graph. With grow set, the sources are
    // added to the distances already there (they only shrink). parent may be null.
    void distances(const int* sources, int count, bool grow, std::vector<uint32_t>& dist,
                   std::vector<int>* parent);
    // Pieces the sensor shows apart from the rest (a hand pointing at it, framed by
    // missing readings) are joined to the reached part through their nearest node,
    // at the price of a depth step. Call after distances() from the seed.
    void reachIslands(std::vector<uint32_t>& dist, std::vector<int>* parent);
    // A distance buffer and a parent buffer sized for any body.
    int capacity() const { return static_cast<int>(nodeOfGrid_.size()); }

private:
    static constexpr int kNeighbours = 8;
    void connect();
    void relaxFrom(int node, std::vector<uint32_t>& dist, std::vector<int>* parent);
    void run(uint32_t start, std::vector<uint32_t>& dist, std::vector<int>* parent);
    void push(int node, uint32_t d);
    void gatherIsland(int start, std::vector<uint32_t>& dist);
    uint64_t cheapestBridge(const std::vector<uint32_t>& dist, int& bestFrom, int& bestTo) const;
    bool farFromReached(const std::vector<uint32_t>& dist);

    int gridWidth_, gridHeight_;
    std::vector<int> nodeOfGrid_;  // -1 where the body is not
    std::vector<int> gridOfNode_;
    std::vector<Vec3> points_;
    std::vector<int> counts_;
    std::vector<int> neighbour_;       // kNeighbours per node, -1 for none
    std::vector<uint16_t> weight_;     // edge lengths in distance units
    std::vector<int> island_;          // nodes of the island being joined
    // Islands far from everything reached are passed over until the next join; joins_
    // counts calls and joins, so that no mark outlives either.
    std::vector<uint64_t> apartSince_;  // per node: the join count when found far
    std::vector<int> reachedTable_;     // summed counts of reached nodes over the grid
    uint64_t joins_ = 0, reachedTableJoin_ = 0;
    // Dial's bucket queue over a circular range of distances; entries are pooled.
    std::vector<int> bucketHead_;
    std::vector<int> entryNode_, entryNext_;
    std::vector<uint32_t> entryDistance_;
    int entryCount_ = 0;
    uint64_t queued_ = 0;
};

}  // namespace usertracker
