#pragma once
// The calibration pose "Psi": upper arms horizontal, forearms vertical, hands up.
#include "BodyMeasures.h"
#include "usertracker/Types.h"

namespace usertracker {

bool isPsiPose(const Skeleton& skeleton, const BodyMeasures& body);

}  // namespace usertracker
