#include "Segmentation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace usertracker {
namespace {

constexpr float kMinAreaMm2 = 1200.0f;  // smaller than a child's hand seen end-on: noise

// The first foreground cell from `from` on, or n; skips empty stretches a word at a time.
int nextForeground(const uint8_t* foreground, int from, int n) {
    int i = from;
    while (i < n && (i & 7) != 0 && !foreground[i]) ++i;
    for (uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, foreground + i, sizeof word);
        if (word != 0) break;
    }
    while (i < n && !foreground[i]) ++i;
    return i;
}

// A cell as its column and row, so that popping it needs no division.
int packCell(int cx, int cy) { return cy << 16 | cx; }

}  // namespace

Segmentation::Segmentation(int cellCount)
    : componentOf_(cellCount, -1),
      stack_(cellCount),
      members_(cellCount),
      foregroundCells_(cellCount),
      pieceCells_(cellCount) {}

void Segmentation::run(const DepthCells& cells, const uint8_t* foreground, const uint8_t* personsPlace,
                       const uint8_t* previousTrack, const uint16_t* previousDepth) {
    const int w = cells.width(), h = cells.height(), n = cells.count();
    // Only last frame's pieces hold labels: everything else is -1 already.
    for (int k = 0; k < pieceCellCount_; ++k) componentOf_[pieceCells_[k]] = -1;
    count_ = 0;
    constexpr int16_t kVisited = -2;
    int foregroundCount = 0;
    for (int seed = nextForeground(foreground, 0, n); seed < n; seed = nextForeground(foreground, seed + 1, n)) {
        foregroundCells_[foregroundCount++] = seed;
        if (componentOf_[seed] != -1) continue;
        Component c;
        int top = 0, memberCount = 0;
        stack_[top++] = packCell(seed % w, seed / w);
        componentOf_[seed] = kVisited;
        while (top > 0) {
            const int packed = stack_[--top];
            const int cx = packed & 0xffff, cy = packed >> 16;
            const int i = cy * w + cx;
            members_[memberCount++] = i;
            const Vec3& p = cells.point(i);
            const float size = cells.cellSizeAt(p.z);
            c.include(p, cx, cy, size * size);
            if (personsPlace[i]) ++c.personsPlace;
            if (cx == 0 || cx == w - 1 || cy == 0) ++c.borderCells;
            if (std::fabs(p.z - previousDepth[i]) < kSameBodyMm) ++c.overlap[previousTrack[i]];
            const float jump = jumpMm(p.z);
            const int neighbours[4] = {cx > 0 ? i - 1 : -1, cx < w - 1 ? i + 1 : -1, cy > 0 ? i - w : -1,
                                       cy < h - 1 ? i + w : -1};
            const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int j = neighbours[k];
                if (j < 0 || !foreground[j] || componentOf_[j] != -1) continue;
                if (std::fabs(cells.point(j).z - p.z) > jump) continue;
                componentOf_[j] = kVisited;
                stack_[top++] = packCell(cx + dx[k], cy + dy[k]);
            }
        }
        const bool keep = c.areaMm2 >= kMinAreaMm2 && count_ < kMaxComponents;
        const int16_t label = keep ? static_cast<int16_t>(count_) : kVisited;
        for (int m = 0; m < memberCount; ++m) componentOf_[members_[m]] = label;
        if (keep) components_[count_++] = c;
    }
    // Cells of pieces too small to keep are no piece's. Counted in a local: a member
    // written through `this` would be stored again for every cell.
    int pieceCount = 0;
    for (int k = 0; k < foregroundCount; ++k) {
        const int i = foregroundCells_[k];
        if (componentOf_[i] == kVisited) componentOf_[i] = -1;
        else pieceCells_[pieceCount++] = i;
    }
    pieceCellCount_ = pieceCount;
}

}  // namespace usertracker
