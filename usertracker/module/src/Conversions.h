#pragma once
// Translations between OpenNI's user, joint and profile values and the tracker core's.
#include <XnTypes.h>

#include "usertracker/Tracker.h"

namespace usertracker_module {

// OpenNI ids 1..kMaxUsers name tracker users; anything else names nobody.
bool toCoreUser(XnUserID user, usertracker::UserId* out);

// Only the fifteen joints the core tracks translate; wrists, collars, ankles,
// fingertips and the waist do not.
bool toCoreJoint(XnSkeletonJoint joint, usertracker::Joint* out);
XnSkeletonJoint toXnJoint(usertracker::Joint joint);

bool toCoreProfile(XnSkeletonProfile profile, usertracker::SkeletonProfile* out);

XnVector3D toXn(const usertracker::Vec3& v);

}  // namespace usertracker_module
