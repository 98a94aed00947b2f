#include "BackgroundModel.h"

namespace usertracker {
namespace {

constexpr uint8_t kFartherFrames = 4;    // revealed background: ~0.13 s
constexpr uint8_t kNearerFrames = 120;   // a new static object: ~4 s
constexpr uint8_t kHeldFrames = 30;      // a person's place, unclaimed this long: ~1 s
constexpr float kHeldMarginMm = 350.0f;

}  // namespace

BackgroundModel::BackgroundModel(int cellCount)
    : depth_(cellCount, 0),
      heldDepth_(cellCount, 0),
      nearerFrames_(cellCount, 0),
      fartherFrames_(cellCount, 0),
      emptySeen_(cellCount, 0) {}


void BackgroundModel::update(const DepthCells& cells, const uint8_t* owned) {
    const int n = cells.count();
    for (int i = 0; i < n; ++i) {
        const uint16_t z = cells.depth(i);
        uint16_t& bg = depth_[i];
        if (owned != nullptr && owned[i]) {
            // The farthest person seen there: someone passing in front does not hide them.
            if (bg == 0 && z > heldDepth_[i]) heldDepth_[i] = z;
            continue;
        }
        if (z == 0) {
            if (bg == 0) emptySeen_[i] = 1;
            continue;
        }
        if (bg == 0) {
            // A person's place shows the person again (not yet claimed): wait a while.
            const bool personBack = heldDepth_[i] != 0 && z < heldDepth_[i] + kHeldMarginMm;
            if (personBack && ++nearerFrames_[i] < kHeldFrames) continue;
            bg = z;
            nearerFrames_[i] = 0;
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
