#include "BackgroundModel.h"

#include <cstdlib>

namespace usertracker {
namespace {

constexpr uint8_t kFartherFrames = 4;    // revealed background: ~0.13 s
constexpr uint8_t kNearerFrames = 120;   // a new static object: ~4 s
constexpr uint8_t kUnknownFrames = 4;            // a reading where nothing is known, unclaimed: ~0.13 s
constexpr uint8_t kUnknownCandidateFrames = 30;  // ... within a candidate without evidence: ~1 s
constexpr float kHeldMarginMm = 350.0f;  // this much behind a person who stood there: the scene

}  // namespace

BackgroundModel::BackgroundModel(int cellCount)
    : depth_(cellCount, 0),
      heldDepth_(cellCount, 0),
      pendingDepth_(cellCount, 0),
      nearerFrames_(cellCount, 0),
      fartherFrames_(cellCount, 0) {}

void BackgroundModel::learnUnknown(int i, uint16_t z, bool candidate) {
    const uint16_t held = heldDepth_[i];
    if (held != 0 && z >= held + kHeldMarginMm) {  // behind where a person stood: revealed
        depth_[i] = z;
        return;
    }
    uint16_t& pending = pendingDepth_[i];
    if (pending == 0 || std::abs(static_cast<int>(z) - pending) > marginMm(z)) {
        pending = z;
        nearerFrames_[i] = 0;
        return;
    }
    if (++nearerFrames_[i] < (candidate ? kUnknownCandidateFrames : kUnknownFrames)) return;
    depth_[i] = z;
    nearerFrames_[i] = 0;
}

void BackgroundModel::update(const DepthCells& cells, const uint8_t* owned) {
    const int n = cells.count();
    for (int i = 0; i < n; ++i) {
        const uint16_t z = cells.depth(i);
        uint16_t& bg = depth_[i];
        const uint8_t owner = owned != nullptr ? owned[i] : kNobodysCell;
        if (owner == kPersonCell) {
            // The farthest person seen there: someone passing in front does not hide them.
            if (bg == 0 && z > heldDepth_[i]) heldDepth_[i] = z;
            pendingDepth_[i] = 0;
            continue;
        }
        if (z == 0) continue;
        if (bg == 0) {
            learnUnknown(i, z, owner == kCandidateCell);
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
