#include "CalibrationCriterion.h"

namespace usertracker {
namespace {

constexpr float kShoulderDropShare = 0.15f;  // the head's top to the shoulders' outline, of the height
constexpr float kFeetOnFloorMm = 150.0f;     // the body's lowest point this near the floor: feet in view
constexpr float kTrunkShownShare = 0.25f;    // of the height: the trunk shows this far below the head's top
constexpr float kMinHeightMm = 900.0f, kMaxHeightMm = 2300.0f;

}  // namespace

float standingHeight(const BodyView& v) {
    const float fromShoulders = v.shoulderDrop > 0 ? v.shoulderDrop / kShoulderDropShare : 0.0f;
    // Above a known floor the top of the head measures a body whose feet show, and is
    // the best there is when the shoulders do not show.
    const bool standsInView = v.floorKnown && v.bottom < kFeetOnFloorMm;
    return standsInView || (v.floorKnown && fromShoulders == 0) ? v.top : fromShoulders;
}

bool isMeasurable(const BodyView& v) {
    const float height = standingHeight(v);
    return v.headFound && !v.cutAtTop && !v.cutAtSide && height > kMinHeightMm && height < kMaxHeightMm &&
           v.bottom < v.top - kTrunkShownShare * height;
}

}  // namespace usertracker
