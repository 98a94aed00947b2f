#pragma once
// The static scene: per cell the depth of whatever stands still there (walls,
// floor, furniture). Foreground is what is clearly nearer than it. Surfaces that
// appear farther replace the background quickly; nearer ones only after standing
// still for a few seconds outside any user, so a person never fades into it.
#include <cstdint>
#include <vector>

#include "DepthCells.h"

namespace usertracker {

class BackgroundModel {
public:
    explicit BackgroundModel(int cellCount);

    bool known(int cell) const { return depth_[cell] != 0; }
    // Nothing but "no reading" has been seen there: anything in front is new.
    bool empty(int cell) const { return depth_[cell] == 0 && emptySeen_[cell]; }
    // Where the static scene is unknown because people have always stood in front of
    // it: the farthest of them there (0 when none).
    uint16_t held(int cell) const { return depth_[cell] == 0 ? heldDepth_[cell] : 0; }
    // Clearly nearer than the static scene (false where the background is unknown).
    bool isNearer(int cell, uint16_t z) const {
        const uint16_t bg = depth_[cell];
        return z != 0 && bg != 0 && z + marginMm(z) < bg;
    }
    // Learns from every cell not owned by a person (owned may be null).
    void update(const DepthCells& cells, const uint8_t* owned);

    static float marginMm(float z) { return 50.0f + 6.0e-6f * z * z; }

private:
    std::vector<uint16_t> depth_;
    std::vector<uint16_t> heldDepth_;
    std::vector<uint8_t> nearerFrames_, fartherFrames_, emptySeen_;
};

}  // namespace usertracker
