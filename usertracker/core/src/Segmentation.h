#pragma once
// Connected pieces of foreground: neighbouring cells belong together when their
// depths are close, so a person in front of another (or of a wall) stays apart.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "DepthCells.h"

namespace usertracker {

constexpr int kMaxTracks = 32;       // users plus not yet confirmed candidates
constexpr int kMaxComponents = 256;  // pieces kept per frame; smaller ones beyond are dropped

struct Component {
    int cells = 0;
    float areaMm2 = 0;
    Vec3 sum;                   // of real-world points, for the centre of mass
    Vec3 min, max;              // real-world bounds
    int minCx, maxCx, minCy, maxCy;
    int personsPlace = 0;       // cells where the static scene is unknown because people stood there
    int borderCells = 0;        // cells on the image's left, right or top edge
    std::array<int, kMaxTracks + 1> overlap{};  // cells that carried each track label last frame
    void include(const Vec3& p, int cx, int cy, float area);  // one more cell (inline: once per foreground cell)
    Vec3 centre() const { return cells > 0 ? Vec3{sum.x / cells, sum.y / cells, sum.z / cells} : Vec3{}; }
};

inline void Component::include(const Vec3& p, int cx, int cy, float area) {
    if (cells == 0) {
        min = max = p;
        minCx = maxCx = cx;
        minCy = maxCy = cy;
    }
    ++cells;
    areaMm2 += area;
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    minCx = std::min(minCx, cx);
    maxCx = std::max(maxCx, cx);
    minCy = std::min(minCy, cy);
    maxCy = std::max(maxCy, cy);
}

class Segmentation {
public:
    explicit Segmentation(int cellCount);

    // foreground, personsPlace, previousTrack and previousDepth are per cell. A cell
    // counts towards a track's overlap only when its depth stayed close to last frame's.
    void run(const DepthCells& cells, const uint8_t* foreground, const uint8_t* personsPlace,
             const uint8_t* previousTrack, const uint16_t* previousDepth);

    int componentCount() const { return count_; }
    // The cells of all pieces, in ascending order: passes over the pieces' cells need
    // look nowhere else (an empty room has none).
    const int* pieceCells() const { return pieceCells_.data(); }
    int pieceCellCount() const { return pieceCellCount_; }
    const Component& component(int i) const { return components_[i]; }
    int16_t componentOf(int cell) const { return componentOf_[cell]; }

    static float jumpMm(float z) { return 40.0f + 0.02f * z; }
    static constexpr float kSameBodyMm = 350.0f;  // depth change of one body surface between frames

private:
    std::vector<int16_t> componentOf_;  // -1: none
    std::vector<int> stack_;  // cells to visit, as column and row (packCell)
    std::vector<int> members_;
    std::array<Component, kMaxComponents> components_;
    int count_ = 0;
    std::vector<int> foregroundCells_;  // this frame's, ascending: each is a seed or visited
    std::vector<int> pieceCells_;
    int pieceCellCount_ = 0;
};

}  // namespace usertracker
