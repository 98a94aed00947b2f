#pragma once
// Whether one frame's view of a body measures it, and the height it gives. The
// height above the floor measures a person standing in full view; otherwise (behind
// a desk, near the sensor with the hips below the image, no floor in view) the drop
// from the top of the head to the shoulders does, scaled by human proportions.
#include "SkeletonFit.h"

namespace usertracker {

// The body's standing height by what the view shows; 0 when nothing shown measures it.
float standingHeight(const BodyView& view);

// Head and shoulders in view, not cut by the image, the trunk showing below them and
// a plausible height. (Raised hands above the head do not matter: a head is told from
// a raised fist by its width.)
bool isMeasurable(const BodyView& view);

}  // namespace usertracker
