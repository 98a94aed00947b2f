/*
 * Poses everyone at one instant in passes, each reading what the one before left in PosedScene.
 * Body states are sampled first, carries then add to the lean, and skeletons are built from the
 * result. Hands go to boxes and last to other people's shoulders, since both need finished
 * skeletons.
 */
#include "Posing.h"

#include <algorithm>

namespace scenes {

namespace {

// The hand goes onto the top of the other's nearer shoulder, a little towards the neck.
void restHand(const Person& person, const Skeleton& other, bool left, float weight, Skeleton* k) {
    const Vec3 own = k->joints[left ? kLeftShoulder : kRightShoulder];
    const Vec3 a = other.joints[kLeftShoulder], b = other.joints[kRightShoulder];
    // The choice is made by distance from the resting arm's own shoulder, so either hand can go to
    // either shoulder.
    const bool nearA = length(a - own) < length(b - own);
    const Vec3 shoulder = nearA ? a : b;
    // The target lies 30% of the way from shoulder to neck, then rises by the joint's radius plus
    // 15 so the hand lies on the body, not at the joint inside it.
    const Vec3 target = lerp(shoulder, other.joints[kNeck], 0.3f) +
                        Vec3{0, 1, 0} * (other.jointRadius[nearA ? kLeftShoulder : kRightShoulder] + 15);
    const Vec3 out = k->hips.axisX * (left ? -1.0f : 1.0f);
    reachArm(person, k, left, target, Vec3{0, -1, 0} + out * 0.8f, weight);
}

}  // namespace

void poseEveryone(const Scene& scene, double time, float floorY, PosedScene* out) {
    const size_t n = scene.persons.size();
    std::vector<BodyState>& states = out->states;
    std::vector<Skeleton>& skeletons = out->skeletons;
    states.resize(n);
    skeletons.resize(n);
    out->carries.resize(scene.carries.size());
    for (size_t i = 0; i < n; ++i) states[i] = sampleMotion(scene.persons[i], time);
    for (size_t c = 0; c < scene.carries.size(); ++c) {
        const Carry& carry = scene.carries[c];
        out->carries[c] = carryAt(scene, carry, states[carry.person], time);
        // The extra lean must be in the state before poseSkeleton reads it below; added later, it
        // would not reach the skeleton.
        states[carry.person].lean += out->carries[c].extraLean;
    }
    for (size_t i = 0; i < n; ++i) skeletons[i] = poseSkeleton(scene.persons[i], states[i], floorY);
    for (size_t c = 0; c < scene.carries.size(); ++c) {
        const Carry& carry = scene.carries[c];
        gripBox(scene.persons[carry.person], scene.boxes[carry.box], out->carries[c], floorY, &skeletons[carry.person]);
    }
    for (size_t i = 0; i < n; ++i)
        for (bool left : {true, false}) {
            const ArmPose& arm = left ? states[i].leftArm : states[i].rightArm;
            // restOn counts persons from 1, so 2 means skeletons[1]. Zero, numbers past the last
            // person and the person's own number are skipped.
            if (arm.rest > 0 && arm.restOn >= 1 && size_t(arm.restOn) <= n && size_t(arm.restOn) != i + 1)
                restHand(scene.persons[i], skeletons[size_t(arm.restOn) - 1], left, std::min(arm.rest, 1.0f), &skeletons[i]);
        }
}

}  // namespace scenes
