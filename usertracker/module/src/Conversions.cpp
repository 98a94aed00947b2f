/*
 * Maps ids, joints and profiles between OpenNI and the tracker core, with one table serving both
 * joint directions. The conversions into the core return false for a value without a counterpart
 * and then leave the output unwritten, so callers must test the result before reading it.
 */
#include "Conversions.h"

namespace usertracker_module {

namespace {

using usertracker::Joint;

// Indexed by usertracker::Joint.
constexpr XnSkeletonJoint kXnJoints[usertracker::kJointCount] = {
    XN_SKEL_HEAD,           XN_SKEL_NECK,        XN_SKEL_TORSO,
    XN_SKEL_LEFT_SHOULDER,  XN_SKEL_LEFT_ELBOW,  XN_SKEL_LEFT_HAND,
    XN_SKEL_RIGHT_SHOULDER, XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND,
    XN_SKEL_LEFT_HIP,       XN_SKEL_LEFT_KNEE,   XN_SKEL_LEFT_FOOT,
    XN_SKEL_RIGHT_HIP,      XN_SKEL_RIGHT_KNEE,  XN_SKEL_RIGHT_FOOT,
};

}  // namespace

bool toCoreUser(XnUserID user, usertracker::UserId* out) {
    // Zero is refused as well as ids above kMaxUsers, and the range test comes before the cast so
    // that a large id cannot be narrowed into a valid one.
    if (user < 1 || user > static_cast<XnUserID>(usertracker::kMaxUsers)) {
        return false;
    }
    *out = static_cast<usertracker::UserId>(user);
    return true;
}

bool toCoreJoint(XnSkeletonJoint joint, usertracker::Joint* out) {
    for (int i = 0; i < usertracker::kJointCount; ++i) {
        if (kXnJoints[i] == joint) {
            *out = static_cast<Joint>(i);
            return true;
        }
    }
    return false;
}

// Indexes the table unchecked, so the joint must be a real one below kJointCount.
XnSkeletonJoint toXnJoint(usertracker::Joint joint) {
    return kXnJoints[static_cast<int>(joint)];
}

bool toCoreProfile(XnSkeletonProfile profile, usertracker::SkeletonProfile* out) {
    using usertracker::SkeletonProfile;
    switch (profile) {
        case XN_SKEL_PROFILE_NONE: *out = SkeletonProfile::None; return true;
        case XN_SKEL_PROFILE_ALL: *out = SkeletonProfile::All; return true;
        case XN_SKEL_PROFILE_UPPER: *out = SkeletonProfile::Upper; return true;
        case XN_SKEL_PROFILE_LOWER: *out = SkeletonProfile::Lower; return true;
        case XN_SKEL_PROFILE_HEAD_HANDS: *out = SkeletonProfile::HeadHands; return true;
    }
    // Reached by profile values outside the five cases.
    return false;
}

XnVector3D toXn(const usertracker::Vec3& v) {
    XnVector3D out;
    out.X = v.x;
    out.Y = v.y;
    out.Z = v.z;
    return out;
}

}  // namespace usertracker_module
