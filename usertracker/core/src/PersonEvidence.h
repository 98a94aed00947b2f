#pragma once
// What makes a piece of foreground a person rather than furniture: a head above
// shoulders that reach out on BOTH sides of it, or carry an arm raised beside it (a
// raised hand has an arm on one side only, a chair's back is too wide for a head),
// and, where the piece stands on the floor, legs as wide as a person's (a coat
// stand's pole is too thin) and no narrower at the thighs than at the knees (a pot
// narrows into a plant's stem). A head's top is no window framed by something nearer
// above and beside it (wall seen between a person's arm and side). Every head found is
// one person: people touching each other show one head each.
#include <array>
#include <vector>

#include "DepthCells.h"
#include "FloorPlane.h"

namespace usertracker {

constexpr int kMaxHeadsPerPiece = 8;

struct Heads {
    int count = 0;
    bool narrowTop = false;  // the highest point is as narrow as a head, whatever is beside it
    bool halfHead = false;   // a head with a trunk below and a shoulder on one side at least
    std::array<Vec3, kMaxHeadsPerPiece> top;  // the top of each head, real world
    std::array<bool, kMaxHeadsPerPiece> full;  // both shoulders in sight, neither hidden
};

class PersonEvidence {
public:
    explicit PersonEvidence(int cellColumns);

    // The heads of the people among these cells (none when the cells do not look like people).
    void find(const DepthCells& cells, const FloorPlane& floor, const int* members, int count, Heads& out);

private:
    enum class Side { None, Shoulder, Hidden };
    Side side(const DepthCells& cells, int from, int step, float top, float centreX, float halfWidth) const;
    bool isPeak(int column, float cellMm) const;
    bool hiddenAt(const DepthCells& cells, int column, int nextTo) const;
    bool hiddenAbove(const DepthCells& cells, int column) const;
    bool nearerNext(const DepthCells& cells, int cx, int cy, int dx, int dy, float z) const;
    bool framedTop(const DepthCells& cells, int column, int left, int right) const;
    float headWidth(int column, float cellMm, int& left, int& right) const;
    bool headWidthFits(int column, float cellMm) const;
    int highestColumn() const;
    bool hasTrunkBelow(const DepthCells& cells, const FloorPlane& floor, const int* members, int count, int head,
                       int window);
    bool standsOnLegs(const DepthCells& cells, const FloorPlane& floor, const int* members, int count, float top,
                      float headMinX, float headMaxX);

    int first_ = 0, columns_ = 0;
    std::vector<float> top_;   // per cell column: the highest height, -inf when empty
    std::vector<Vec3> point_;  // the point at that top
    std::vector<int> row_;     // and its cell row
    std::vector<uint8_t> legColumn_;  // per column: seen in the band looked at (and its slices)
};

}  // namespace usertracker
