#include "BodyGraph.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kBuckets = 8192;              // larger than any edge weight
constexpr float kStepMm = 60.0f;            // depth step beyond which an edge is a jump...
constexpr float kStepPenalty = 3.0f;        // ...and costs this many times its length
constexpr float kMaxEdgeMm = kBuckets / BodyGraph::kUnitsPerMm / kStepPenalty - 1;
constexpr int kBridgeSearch = 10;           // grid nodes around an island's node for its bridge
constexpr size_t kBridgeSamples = 48;       // island nodes searched around

}  // namespace

BodyGraph::BodyGraph(const DepthCells& cells)
    : gridWidth_((cells.width() + 1) / 2),
      gridHeight_((cells.height() + 1) / 2),
      nodeOfGrid_(static_cast<size_t>(gridWidth_) * gridHeight_, -1),
      bucketHead_(kBuckets, -1) {
    const size_t n = nodeOfGrid_.size();
    gridOfNode_.reserve(n);
    points_.reserve(n);
    counts_.reserve(n);
    island_.reserve(n);
    apartSince_.resize(n);
    reachedTable_.resize(static_cast<size_t>(gridWidth_ + 1) * (gridHeight_ + 1));
    neighbour_.resize(n * kNeighbours);
    weight_.resize(n * kNeighbours);
    entryNode_.resize(n * 9);
    entryNext_.resize(n * 9);
    entryDistance_.resize(n * 9);
}

void BodyGraph::build(const DepthCells& cells, const int* members, int count) {
    for (int g : gridOfNode_) nodeOfGrid_[g] = -1;
    gridOfNode_.clear();
    points_.clear();
    counts_.clear();
    const int w = cells.width();
    for (int k = 0; k < count; ++k) {
        const int cell = members[k];
        const int g = (cell / w / 2) * gridWidth_ + (cell % w) / 2;
        int node = nodeOfGrid_[g];
        if (node < 0) {
            node = static_cast<int>(points_.size());
            nodeOfGrid_[g] = node;
            gridOfNode_.push_back(g);
            points_.push_back({});
            counts_.push_back(0);
        }
        points_[node] = points_[node] + cells.point(cell);
        ++counts_[node];
    }
    for (size_t node = 0; node < points_.size(); ++node) points_[node] = points_[node] * (1.0f / counts_[node]);
    connect();
}

void BodyGraph::connect() {
    static constexpr int kDx[kNeighbours] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int kDy[kNeighbours] = {-1, -1, -1, 0, 0, 1, 1, 1};
    const int n = nodeCount();
    for (int node = 0; node < n; ++node) {
        const int g = gridOfNode_[node];
        const int gx = g % gridWidth_, gy = g / gridWidth_;
        const Vec3& p = points_[node];
        for (int k = 0; k < kNeighbours; ++k) {
            const int x = gx + kDx[k], y = gy + kDy[k];
            int next = -1;
            if (x >= 0 && y >= 0 && x < gridWidth_ && y < gridHeight_) next = nodeOfGrid_[y * gridWidth_ + x];
            neighbour_[node * kNeighbours + k] = next;
            if (next < 0) continue;
            const Vec3& q = points_[next];
            float mm = std::min(distance(p, q), kMaxEdgeMm);
            if (std::fabs(q.z - p.z) > kStepMm) mm *= kStepPenalty;
            weight_[node * kNeighbours + k] = static_cast<uint16_t>(std::max(1.0f, mm * kUnitsPerMm));
        }
    }
}

int BodyGraph::nodeNear(const DepthCells& cells, int cell) const {
    const int w = cells.width();
    const int gx = (cell % w) / 2, gy = (cell / w) / 2;
    for (int r = 0; r < 12; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x = gx + dx, y = gy + dy;
                if (x < 0 || y < 0 || x >= gridWidth_ || y >= gridHeight_) continue;
                const int node = nodeOfGrid_[y * gridWidth_ + x];
                if (node >= 0) return node;
            }
    return -1;
}

void BodyGraph::push(int node, uint32_t d) {
    if (entryCount_ >= static_cast<int>(entryNode_.size())) return;  // cannot happen: each node enters at most 9 times
    const int e = entryCount_++;
    entryNode_[e] = node;
    entryDistance_[e] = d;
    const int b = static_cast<int>(d % kBuckets);
    entryNext_[e] = bucketHead_[b];
    bucketHead_[b] = e;
    ++queued_;
}

void BodyGraph::relaxFrom(int node, std::vector<uint32_t>& dist, std::vector<int>* parent) {
    const uint32_t base = dist[node];
    const int* next = neighbour_.data() + node * kNeighbours;
    const uint16_t* weight = weight_.data() + node * kNeighbours;
    for (int k = 0; k < kNeighbours; ++k) {
        if (next[k] < 0) continue;
        const uint32_t d = base + weight[k];
        if (d < dist[next[k]]) {
            dist[next[k]] = d;
            if (parent) (*parent)[next[k]] = node;
            push(next[k], d);
        }
    }
}

void BodyGraph::distances(const int* sources, int count, bool grow, std::vector<uint32_t>& dist,
                          std::vector<int>* parent) {
    const int n = nodeCount();
    if (!grow) {
        std::fill(dist.begin(), dist.begin() + n, kUnreached);
        if (parent) std::fill(parent->begin(), parent->begin() + n, -1);
    }
    entryCount_ = 0;
    queued_ = 0;
    uint32_t current = kUnreached;
    for (int k = 0; k < count; ++k) {
        const int s = sources[k];
        if (s < 0 || s >= n) continue;
        dist[s] = 0;
        if (parent) (*parent)[s] = -1;
        push(s, 0);
        current = 0;
    }
    if (current == kUnreached) return;
    run(current, dist, parent);
}

// Pops in distance order; stale entries (a shorter distance was found later) are
// skipped. Entries only ever go into the window [current, current + kBuckets).
void BodyGraph::run(uint32_t current, std::vector<uint32_t>& dist, std::vector<int>* parent) {
    uint64_t popped = 0;
    while (popped < queued_) {
        int& head = bucketHead_[current % kBuckets];
        while (head >= 0) {
            const int e = head;
            head = entryNext_[e];
            ++popped;
            const int node = entryNode_[e];
            if (entryDistance_[e] != dist[node]) continue;
            relaxFrom(node, dist, parent);
        }
        ++current;
    }
}

// Gathers the island of unreached nodes connected to start into island_, marking them
// visited with a distance that no real one reaches.
void BodyGraph::gatherIsland(int start, std::vector<uint32_t>& dist) {
    island_.clear();
    island_.push_back(start);
    dist[start] = kUnreached - 1;
    for (size_t k = 0; k < island_.size(); ++k) {
        const int* next = neighbour_.data() + island_[k] * kNeighbours;
        for (int j = 0; j < kNeighbours; ++j)
            if (next[j] >= 0 && dist[next[j]] == kUnreached) {
                dist[next[j]] = kUnreached - 1;
                island_.push_back(next[j]);
            }
    }
}

// The island's cheapest bridge to a reached node nearby in the image, found from a
// sample of its nodes (enough for its nearest neighbour); bestFrom -1 when none.
uint64_t BodyGraph::cheapestBridge(const std::vector<uint32_t>& dist, int& bestFrom, int& bestTo) const {
    bestFrom = bestTo = -1;
    uint64_t bestDistance = kUnreached;
    const size_t stride = island_.size() / kBridgeSamples + 1;
    for (size_t k = 0; k < island_.size(); k += stride) {
        const int node = island_[k];
        const int gx = gridX(node), gy = gridY(node);
        for (int y = std::max(0, gy - kBridgeSearch); y <= std::min(gridHeight_ - 1, gy + kBridgeSearch); ++y)
            for (int x = std::max(0, gx - kBridgeSearch); x <= std::min(gridWidth_ - 1, gx + kBridgeSearch); ++x) {
                const int other = nodeOfGrid_[y * gridWidth_ + x];
                if (other < 0 || dist[other] >= kUnreached - 1) continue;
                const float mm = std::min(distance(points_[node], points_[other]), kMaxEdgeMm) * kStepPenalty;
                const uint64_t d = dist[other] + static_cast<uint64_t>(mm * kUnitsPerMm);
                if (d < bestDistance) {
                    bestDistance = d;
                    bestFrom = node;
                    bestTo = other;
                }
            }
    }
    return bestDistance;
}

// No node of the island has a reached node within the bridge search: no sample of it
// can find a bridge until another island is joined. Counts the reached nodes of each
// window from a summed table of the grid, made again once per join.
bool BodyGraph::farFromReached(const std::vector<uint32_t>& dist) {
    const int w = gridWidth_ + 1;
    int* table = reachedTable_.data();  // (x, y): reached nodes left of x and above y
    if (reachedTableJoin_ != joins_) {
        reachedTableJoin_ = joins_;
        for (int y = 0; y < gridHeight_; ++y)
            for (int x = 0; x < gridWidth_; ++x) {
                const int node = nodeOfGrid_[y * gridWidth_ + x];
                const int reached = node >= 0 && dist[node] < kUnreached - 1;
                table[(y + 1) * w + x + 1] = reached + table[y * w + x + 1] + table[(y + 1) * w + x] - table[y * w + x];
            }
    }
    for (int node : island_) {
        const int x0 = std::max(0, gridX(node) - kBridgeSearch);
        const int x1 = std::min(gridWidth_, gridX(node) + kBridgeSearch + 1);
        const int y0 = std::max(0, gridY(node) - kBridgeSearch);
        const int y1 = std::min(gridHeight_, gridY(node) + kBridgeSearch + 1);
        if (table[y1 * w + x1] - table[y0 * w + x1] - table[y1 * w + x0] + table[y0 * w + x0] > 0) return false;
    }
    return true;
}

// An island that finds no bridge stays apart and is tried again from each of its
// nodes in turn (another sample), except while it lies far from everything reached.
void BodyGraph::reachIslands(std::vector<uint32_t>& dist, std::vector<int>* parent) {
    const int n = nodeCount();
    ++joins_;
    for (int start = 0; start < n; ++start) {
        if (dist[start] != kUnreached || apartSince_[start] == joins_) continue;
        gatherIsland(start, dist);
        int bestFrom = -1, bestTo = -1;
        const uint64_t bestDistance = cheapestBridge(dist, bestFrom, bestTo);
        if (bestFrom < 0 && farFromReached(dist))
            for (int node : island_) apartSince_[node] = joins_;
        for (int node : island_) dist[node] = kUnreached;
        if (bestFrom < 0) continue;  // nothing reached nearby: stays apart
        ++joins_;
        entryCount_ = 0;
        queued_ = 0;
        dist[bestFrom] = static_cast<uint32_t>(bestDistance);
        if (parent) (*parent)[bestFrom] = bestTo;
        push(bestFrom, dist[bestFrom]);
        run(dist[bestFrom], dist, parent);
    }
}

}  // namespace usertracker
