#include "BackgroundModel.h"

namespace usertracker {
namespace {

constexpr uint8_t kFartherFrames = 4;    // revealed background: ~0.13 s
constexpr uint8_t kNearerFrames = 120;   // a new static object: ~4 s

}  // namespace

BackgroundModel::BackgroundModel(int cellCount)
    : depth_(cellCount, 0), nearerFrames_(cellCount, 0), fartherFrames_(cellCount, 0), emptySeen_(cellCount, 0) {}


void BackgroundModel::update(const DepthCells& cells, const uint8_t* owned) {
    const int n = cells.count();
    for (int i = 0; i < n; ++i) {
        const uint16_t z = cells.depth(i);
        if (owned != nullptr && owned[i]) continue;
        uint16_t& bg = depth_[i];
        if (z == 0) {
            if (bg == 0) emptySeen_[i] = 1;
            continue;
        }
        if (bg == 0) {
            bg = z;
            continue;
        }
        const float margin = marginMm(z);
        if (z > bg + margin) {
            nearerFrames_[i] = 0;
            if (++fartherFrames_[i] >= kFartherFrames) {
                bg = z;
                fartherFrames_[i] = 0;
            }
        } else if (z + margin < bg) {
            fartherFrames_[i] = 0;
            if (++nearerFrames_[i] >= kNearerFrames) {
                bg = z;
                nearerFrames_[i] = 0;
            }
        } else {
            nearerFrames_[i] = 0;
            fartherFrames_[i] = 0;
            bg = static_cast<uint16_t>(bg + (static_cast<int>(z) - static_cast<int>(bg)) / 8);
        }
    }
}

}  // namespace usertracker
