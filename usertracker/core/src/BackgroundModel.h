#pragma once
// The static scene: per cell the depth of whatever stands still there (walls,
// floor, furniture). Foreground is what is clearly nearer than it, and anything
// where it is not known yet. Where nothing is known, a reading that stays put for a
// few frames outside anything person-sized becomes the scene, and within a candidate
// that shows no person's evidence after about a second (so after the first second,
// or after a sensor's blank first frames, whatever is not a person is learned);
// surfaces that appear farther replace it quickly; nearer ones only after standing
// still for a few seconds outside any person, so a person never fades into it.
// Where a person has stood since it was first seen the scene stays unknown and
// holds that person's depth: what shows up behind, once the person leaves, is the
// scene at once.
#include <cstdint>
#include <vector>

#include "DepthCells.h"

namespace usertracker {

// Who owns a cell, as far as learning the static scene goes.
constexpr uint8_t kNobodysCell = 0, kCandidateCell = 1, kPersonCell = 2;

class BackgroundModel {
public:
    explicit BackgroundModel(int cellCount);

    bool known(int cell) const { return depth_[cell] != 0; }
    // Per cell: the static scene's depth (0 = unknown), and the farthest person's where
    // it is unknown (read through held(); meaningless where the scene is known).
    const uint16_t* depths() const { return depth_.data(); }
    const uint16_t* heldDepths() const { return heldDepth_.data(); }
    // Where the static scene is unknown because people have always stood in front of
    // it: the farthest of them there (0 when none).
    uint16_t held(int cell) const { return depth_[cell] == 0 ? heldDepth_[cell] : 0; }
    // Clearly nearer than the static scene (false where the background is unknown).
    bool isNearer(int cell, uint16_t z) const {
        const uint16_t bg = depth_[cell];
        return z != 0 && bg != 0 && z + marginMm(z) < bg;
    }
    // Learns from every cell not owned by a person. owned (may be null) holds per cell
    // kNobodysCell, kCandidateCell (a candidate without a person's evidence) or kPersonCell.
    void update(const DepthCells& cells, const uint8_t* owned);

    static float marginMm(float z) { return 50.0f + 6.0e-6f * z * z; }

private:
    void learnUnknown(int cell, uint16_t z, bool candidate);
    void updateCell(int cell, uint16_t z, uint8_t owner);
    bool updateEight(int cell, const uint16_t* depth, const uint8_t* owned);

    std::vector<uint16_t> depth_;
    std::vector<uint16_t> heldDepth_;
    std::vector<uint16_t> pendingDepth_;  // where unknown: the reading waited on
    std::vector<uint8_t> nearerFrames_, fartherFrames_;
};

}  // namespace usertracker
