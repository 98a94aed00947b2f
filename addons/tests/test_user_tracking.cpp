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
    StdoutCapture capture;
    XnUInt32 last = 0;
    for (int wait = 0; wait < 4 * lastFrame && static_cast<int>(last) < lastFrame; ++wait) {
        rig.frame();
        const XnUInt32 id = rig.frameId();
        if (id == last) continue;
        last = id;
        check(id);
    }
    EXPECT_EQ(static_cast<int>(last), lastFrame) << "the whole scene played";
    return capture.finish();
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

TEST(UserTracking, PersonWalkingInIsCalibratedTrackedAndBoundToSlotZero) {
    usertest::Truth truth;
    ASSERT_TRUE(truth.load(usertest::scenePath("walk_in_point", ".truth")));
    Rig rig;
    int trackedFrames = 0;
    double errorSum = 0;
    int errorCount = 0;
    float worst = 0;
    std::string worstWhere;
    const std::string out = playScene(rig, "walk_in_point", "", truth.lastFrame(), [&](XnUInt32 frame) {
        ofxTrackedUser* slot = rig.user.getTrackedUser(0);
        ASSERT_NE(slot, nullptr);
        if (!slot->isTracked) return;
        ++trackedFrames;
        EXPECT_EQ(slot->id, 1u);
        EXPECT_TRUE(rig.user.foundUser);
        const usertest::TruthFrame* t = truth.frame(static_cast<int>(frame));
        ASSERT_NE(t, nullptr) << frame;
        const auto& joints = t->joints.at(1);
        for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
            const ofxLimb& limb = *slot->limb(l);
            if (!limb.found) continue;
            const usertest::TruthJoint& a = joints.at(truthName(limb.startJoint));
            const usertest::TruthJoint& b = joints.at(truthName(limb.endJoint));
            for (auto [p, j, name] : {std::make_tuple(limb.begin, a, truthName(limb.startJoint)),
                                      std::make_tuple(limb.end, b, truthName(limb.endJoint))}) {
                const float e = usertest::distance2d(p.x, p.y, j.px, j.py);
                errorSum += e;
                ++errorCount;
                if (e > worst) {
                    worst = e;
                    worstWhere = std::string(name) + " at frame " + std::to_string(frame);
                }
            }
        }
    });
    EXPECT_TRUE(inOrder(out, {"New User 1\n", "Calibration started for user 1\n",
                              "+++++++++++++++++++++++ Succesfully tracked user: 1\n"}))
        << out;
    EXPECT_GT(trackedFrames, 100);
    ASSERT_GT(errorCount, 0);
    std::printf("joint error: mean %.2f px, worst %.2f px (%s) over %d joints\n", errorSum / errorCount, worst,
                worstWhere.c_str(), errorCount);
}

}  // namespace
