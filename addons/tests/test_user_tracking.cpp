// A person in a generated scene, played back through OpenNI into our tracking
// module: the calibration flow's lines, the binding to slot 0, and the limbs in
// depth-image pixels against the scene's ground truth.
#include "test_user_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using sensortest::ScratchDir;
using sensortest::StdoutCapture;
using usertest::Rig;

const char* truthName(XnSkeletonJoint joint) {
    switch (joint) {
        case XN_SKEL_HEAD: return "head";
        case XN_SKEL_NECK: return "neck";
        case XN_SKEL_TORSO: return "torso";
        case XN_SKEL_LEFT_SHOULDER: return "left_shoulder";
        case XN_SKEL_LEFT_ELBOW: return "left_elbow";
        case XN_SKEL_LEFT_HAND: return "left_hand";
        case XN_SKEL_RIGHT_SHOULDER: return "right_shoulder";
        case XN_SKEL_RIGHT_ELBOW: return "right_elbow";
        case XN_SKEL_RIGHT_HAND: return "right_hand";
        case XN_SKEL_LEFT_HIP: return "left_hip";
        case XN_SKEL_LEFT_KNEE: return "left_knee";
        case XN_SKEL_LEFT_FOOT: return "left_foot";
        case XN_SKEL_RIGHT_HIP: return "right_hip";
        case XN_SKEL_RIGHT_KNEE: return "right_knee";
        case XN_SKEL_RIGHT_FOOT: return "right_foot";
        default: return "";
    }
}

// Plays the whole scene; calls check(frameId) once for every new depth frame.
// A wait returns for each stream, so a depth frame can take more than one.
template <typename Check>
std::string playScene(Rig& rig, const std::string& scene, const std::string& extraNodes, int lastFrame, Check check) {
    ScratchDir dir;
    std::string out;
    EXPECT_TRUE(rig.setup(usertest::recordingConfig(dir, scene + ".xml", usertest::scenePath(scene, ".oni"), extraNodes),
                          &out))
        << out;
    std::string console;
    XnUInt32 last = 0;
    for (int wait = 0; wait < 4 * lastFrame && static_cast<int>(last) < lastFrame; ++wait) {
        {
            StdoutCapture capture;  // only around the frame, so that failures show
            rig.frame();
            console += capture.finish();
        }
        const XnUInt32 id = rig.frameId();
        if (id == last) continue;
        last = id;
        check(id);
    }
    EXPECT_EQ(static_cast<int>(last), lastFrame) << "the whole scene played";
    return console;
}

// Positions of `needles` in `text`, each searched after the previous one; npos when missing.
bool inOrder(const std::string& text, std::initializer_list<std::string> needles) {
    size_t at = 0;
    for (const std::string& n : needles) {
        at = text.find(n, at);
        if (at == std::string::npos) return false;
        at += n.size();
    }
    return true;
}

// Joints whose projected position the module places reliably in this scene;
// arms pointing at the sensor are foreshortened and left to the module's own tests.
bool isCoreJoint(XnSkeletonJoint joint) {
    return joint == XN_SKEL_HEAD || joint == XN_SKEL_TORSO || joint == XN_SKEL_LEFT_HIP || joint == XN_SKEL_RIGHT_HIP;
}

// Every found limb holds the skeleton's joints as the depth node projects them,
// and a limb is found exactly when both joints reach the confidence threshold.
void expectLimbsFromSkeleton(Rig& rig, ofxTrackedUser& slot, XnUInt32 frame) {
    xn::SkeletonCapability skeleton = rig.user.getXnUserGenerator()->GetSkeletonCap();
    for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
        const ofxLimb& limb = *slot.limb(l);
        XnSkeletonJointPosition a, b;
        skeleton.GetSkeletonJointPosition(slot.id, limb.startJoint, a);
        skeleton.GetSkeletonJointPosition(slot.id, limb.endJoint, b);
        const bool confident = a.fConfidence >= kJointConfidenceThreshold && b.fConfidence >= kJointConfidenceThreshold;
        EXPECT_EQ(limb.found, confident) << "limb " << l << " frame " << frame;
        if (!confident) continue;
        XnPoint3D p[2] = {a.position, b.position};
        rig.depth.getXnDepthGenerator().ConvertRealWorldToProjective(2, p, p);
        EXPECT_EQ(limb.begin.x, p[0].X);
        EXPECT_EQ(limb.begin.y, p[0].Y);
        EXPECT_EQ(limb.begin.z, p[0].Z);
        EXPECT_EQ(limb.end.x, p[1].X);
        EXPECT_EQ(limb.end.y, p[1].Y);
        EXPECT_EQ(limb.end.z, p[1].Z);
    }
}

TEST(UserTracking, PersonWalkingInIsCalibratedTrackedAndBoundToSlotZero) {
    usertest::Truth truth;
    ASSERT_TRUE(truth.load(usertest::scenePath("walk_in_point", ".truth")));
    Rig rig;
    int trackedFrames = 0;
    double errorSum = 0;
    int errorCount = 0;
    const std::string out = playScene(rig, "walk_in_point", "", truth.lastFrame(), [&](XnUInt32 frame) {
        ofxTrackedUser* slot = rig.user.getTrackedUser(0);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(rig.user.foundUser, slot->isTracked) << "one person: slot 0 or nobody";
        if (!slot->isTracked) return;
        ++trackedFrames;
        ASSERT_EQ(slot->id, 1u);
        expectLimbsFromSkeleton(rig, *slot, frame);

        const usertest::TruthFrame* t = truth.frame(static_cast<int>(frame));
        ASSERT_NE(t, nullptr) << frame;
        const auto& joints = t->joints.at(1);
        for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
            const ofxLimb& limb = *slot->limb(l);
            if (!limb.found) continue;
            const std::pair<XnSkeletonJoint, const ofPoint*> ends[] = {{limb.startJoint, &limb.begin},
                                                                       {limb.endJoint, &limb.end}};
            for (const auto& [joint, point] : ends) {
                const usertest::TruthJoint& j = joints.at(truthName(joint));
                const float e = usertest::distance2d(point->x, point->y, j.px, j.py);
                errorSum += e;
                ++errorCount;
                if (isCoreJoint(joint)) {
                    EXPECT_LT(e, 30.0f) << truthName(joint) << " at frame " << frame;
                    EXPECT_NEAR(point->z, j.pz, 300.0f) << truthName(joint) << " at frame " << frame;
                }
            }
        }
    });
    EXPECT_TRUE(inOrder(out, {"New User 1\n", "Calibration started for user 1\n",
                              "+++++++++++++++++++++++ Succesfully tracked user: 1\n"}))
        << out;
    EXPECT_EQ(out.find("Lost user"), std::string::npos) << out;
    EXPECT_GT(trackedFrames, truth.lastFrame() / 2);
    ASSERT_GT(errorCount, 0);
    EXPECT_LT(errorSum / errorCount, 20.0) << "mean distance to the true joints, in depth-image pixels";
}

}  // namespace
