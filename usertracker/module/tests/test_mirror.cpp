// A depth node whose mirror is on hands out frames flipped left to right, and its
// clients read joints in those frames' coordinates. The person's own left hand is
// XN_SKEL_LEFT_HAND either way, also when the mirror is switched while tracking.
#include <gtest/gtest.h>

#include <XnPropNames.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "CalibrationFlow.h"
#include "EventLog.h"
#include "GroundTruth.h"
#include "TruthErrors.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

using Strings = std::vector<std::string>;

constexpr double kFovH = 1.0144686;  // the mock depth node's (MockDepthRig)
constexpr XnUInt32 kWidth = 640, kHeight = 480;

// A real-world point as the mirrored image shows it: the flipped pixel's point.
scenes::Vec3 mirrored(const scenes::Vec3& p) {
    const double xToZ = 2.0 * std::tan(kFovH / 2.0);
    return {static_cast<float>(-p.x - p.z * xToZ / kWidth), p.y, p.z};
}

constexpr XnUInt32 kStanding = 150, kLastFrame = 200;  // standing still at 5 s; walking out

// Where the user's label pixels lie on average, in x.
double meanLabelX(xn::UserGenerator& user) {
    const LabelMap labels = userPixels(user, 1);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < labels.pixels(); ++i) {
        if (labels.data[i] != 1) continue;
        sum += static_cast<double>(i % labels.width);
        ++count;
    }
    return count > 0 ? sum / static_cast<double>(count) : -1.0;
}

// The torso's orientation, a rotation, with its x axis from the right shoulder to
// the left and its y axis up.
void expectTorsoAxesFollowTheJoints(xn::SkeletonCapability& skeleton) {
    XnSkeletonJointOrientation torso;
    XnSkeletonJointPosition left, right;
    ASSERT_EQ(skeleton.GetSkeletonJointOrientation(1, XN_SKEL_TORSO, torso), XN_STATUS_OK);
    ASSERT_EQ(skeleton.GetSkeletonJointPosition(1, XN_SKEL_LEFT_SHOULDER, left), XN_STATUS_OK);
    ASSERT_EQ(skeleton.GetSkeletonJointPosition(1, XN_SKEL_RIGHT_SHOULDER, right), XN_STATUS_OK);
    ASSERT_GT(torso.fConfidence, 0.0f);
    const float* m = torso.orientation.elements;  // row-major, the axes in its columns
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det, 1.0, 1e-3);
    const double sx = left.position.X - right.position.X, sy = left.position.Y - right.position.Y,
                 sz = left.position.Z - right.position.Z;
    const double across = std::sqrt(sx * sx + sy * sy + sz * sz);
    EXPECT_GT((m[0] * sx + m[3] * sy + m[6] * sz) / across, 0.9);
    EXPECT_GT(m[4], 0.9);
}

struct MirrorCase {
    const char* name;
    bool mirrorAtStart;
    XnUInt32 switchAt;  // the frame from which the mirror is the other way; 0 never
};

// The walk-through played into a mock depth node, mirrored while the node says so:
// hands, centre of mass and label map in the mirrored frames' coordinates.
TEST(Mirror, HandsKeepTheirNames) {
    const MirrorCase cases[] = {
        {"on", true, 0},
        {"switched on while tracked", false, 120},
        {"switched off while tracked", true, 120},
    };
    std::vector<scenes::TruthFrame> truth;
    std::string error;
    ASSERT_TRUE(scenes::readTruthFile(scenePath("ut_walk_through.truth"), &truth, &error)) << error;
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRig source;
        ASSERT_EQ(source.open(scenePath("ut_walk_through.oni")), "");
        MockDepthRig rig;
        ASSERT_EQ(rig.open(), "");
        ASSERT_EQ(rig.depth.SetIntProperty(XN_CAPABILITY_MIRROR, 1), XN_STATUS_OK);
        EventLog log(rig.user);
        CalibrationFlow flow(rig.user, CalibrationFlow::Style::Newer);
        xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
        std::vector<uint16_t> frame(kWidth * kHeight);
        std::vector<float> leftErrors, rightErrors;
        while (source.next() && source.depth.GetFrameID() <= kLastFrame) {
            const XnUInt32 id = source.depth.GetFrameID();
            const bool mirror = c.switchAt != 0 && id >= c.switchAt ? !c.mirrorAtStart : c.mirrorAtStart;
            ASSERT_EQ(rig.depth.SetIntProperty(XN_PROP_MIRROR, mirror ? 1 : 0), XN_STATUS_OK);
            const XnDepthPixel* depth = source.depth.GetDepthMap();
            for (XnUInt32 y = 0; y < kHeight; ++y) {
                const XnDepthPixel* row = depth + y * kWidth;
                uint16_t* out = frame.data() + y * kWidth;
                if (mirror) std::reverse_copy(row, row + kWidth, out);
                else std::copy(row, row + kWidth, out);
            }
            ASSERT_EQ(rig.push(frame), XN_STATUS_OK);
            if (!skeleton.IsTracking(1) || truth[id - 1].persons.empty()) continue;
            const scenes::PersonTruth& person = truth[id - 1].persons[0];
            if (id == kStanding) {
                const scenes::JointTruth& torso = person.joints[scenes::kTorso];
                XnPoint3D com;
                ASSERT_EQ(rig.user.GetCoM(1, com), XN_STATUS_OK);
                EXPECT_LT(distance(com, mirror ? mirrored(torso.real) : torso.real), 300.0f);
                const double x = mirror ? kWidth - 1 - torso.projective.x : torso.projective.x;
                EXPECT_NEAR(meanLabelX(rig.user), x, 30.0);
                expectTorsoAxesFollowTheJoints(skeleton);
            }
            for (auto [joint, real, errors] : {std::tuple{XN_SKEL_LEFT_HAND, scenes::kLeftHand, &leftErrors},
                                               std::tuple{XN_SKEL_RIGHT_HAND, scenes::kRightHand, &rightErrors}}) {
                const scenes::JointTruth& hand = person.joints[real];
                XnSkeletonJointPosition p;
                ASSERT_EQ(skeleton.GetSkeletonJointPosition(1, joint, p), XN_STATUS_OK);
                if (!hand.visible || p.fConfidence < 0.5f) continue;
                errors->push_back(distance(p.position, mirror ? mirrored(hand.real) : hand.real));
            }
        }
        EXPECT_GE(leftErrors.size(), 60u);
        EXPECT_GE(rightErrors.size(), 60u);
        EXPECT_LT(median(leftErrors), 120.0f);
        EXPECT_LT(median(rightErrors), 120.0f);
        // One user from walking in: switching the mirror loses nobody.
        EXPECT_EQ(EventLog::about(log.older, 1), (Strings{"new", "calibration start", "calibration end ok"}))
            << EventLog::describe(log.older);
        EXPECT_EQ(EventLog::about(log.older, 2), Strings{});
        EXPECT_EQ(flow.trackingStarts, 1);
    }
}

}  // namespace
}  // namespace usertracker_module_test
