// What a tracked user's joints, centre of mass and label map say, compared with
// the ground truth rendered beside the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "CalibrationFlow.h"
#include "GroundTruth.h"
#include "TruthErrors.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

// OpenNI's joints and the scene's, the person's own left and right alike.
const struct {
    XnSkeletonJoint xn;
    // Index into the joints of a scenes::PersonTruth.
    int truth;
    const char* name;
} kJoints[] = {
    {XN_SKEL_HEAD, scenes::kHead, "head"},
    {XN_SKEL_NECK, scenes::kNeck, "neck"},
    {XN_SKEL_TORSO, scenes::kTorso, "torso"},
    {XN_SKEL_LEFT_SHOULDER, scenes::kLeftShoulder, "left shoulder"},
    {XN_SKEL_LEFT_ELBOW, scenes::kLeftElbow, "left elbow"},
    {XN_SKEL_LEFT_HAND, scenes::kLeftHand, "left hand"},
    {XN_SKEL_RIGHT_SHOULDER, scenes::kRightShoulder, "right shoulder"},
    {XN_SKEL_RIGHT_ELBOW, scenes::kRightElbow, "right elbow"},
    {XN_SKEL_RIGHT_HAND, scenes::kRightHand, "right hand"},
    {XN_SKEL_LEFT_HIP, scenes::kLeftHip, "left hip"},
    {XN_SKEL_LEFT_KNEE, scenes::kLeftKnee, "left knee"},
    {XN_SKEL_LEFT_FOOT, scenes::kLeftFoot, "left foot"},
    {XN_SKEL_RIGHT_HIP, scenes::kRightHip, "right hip"},
    {XN_SKEL_RIGHT_KNEE, scenes::kRightKnee, "right knee"},
    {XN_SKEL_RIGHT_FOOT, scenes::kRightFoot, "right foot"},
};

// Each test gets its own rig and truth, and builds its CalibrationFlow before it reads the first
// frame.
class SkeletonOutput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(scenes::readTruthFile(scenePath("ut_walk_through.truth"), &truth, &error)) << error;
        ASSERT_EQ(rig.open(scenePath("ut_walk_through.oni")), "");
    }
    // The scene's person 1 in the frame the user node processed last.
    const scenes::PersonTruth* person() const {
        // Frame IDs count from 1 and the truth from 0, so frame 1 is compared with truth[0]. The
        // result is null for a frame outside the truth or one without a person, and callers skip
        // those frames.
        const XnUInt32 frame = rig.depth.GetFrameID();
        if (frame < 1 || frame > truth.size() || truth[frame - 1].persons.empty()) return nullptr;
        return &truth[frame - 1].persons[0];
    }
    xn::SkeletonCapability skeleton() { return rig.user.GetSkeletonCap(); }

    std::vector<scenes::TruthFrame> truth;
    PlaybackRig rig;
};

// Checks two things in each tracked frame: the three joint queries must agree with one another,
// and the position must lie near the truth. Distances are collected per joint and judged by their
// median, so a few bad frames do not fail the test.
TEST_F(SkeletonOutput, TrackedJointsFollowThePerson) {
    // Nothing in the loop starts tracking, so this object has to exist before the first frame and
    // live until the last.
    CalibrationFlow flow(rig.user, CalibrationFlow::Style::Newer);
    std::vector<std::vector<float>> errors(std::size(kJoints));
    while (rig.next()) {
        const scenes::PersonTruth* p = person();
        if (p == nullptr || !skeleton().IsTracking(1)) continue;
        for (std::size_t j = 0; j < std::size(kJoints); ++j) {
            const scenes::JointTruth& real = p->joints[kJoints[j].truth];
            XnSkeletonJointPosition position;
            ASSERT_EQ(skeleton().GetSkeletonJointPosition(1, kJoints[j].xn, position), XN_STATUS_OK);
            XnSkeletonJointTransformation transform;
            ASSERT_EQ(skeleton().GetSkeletonJoint(1, kJoints[j].xn, transform), XN_STATUS_OK);
            XnSkeletonJointOrientation orientation;
            ASSERT_EQ(skeleton().GetSkeletonJointOrientation(1, kJoints[j].xn, orientation), XN_STATUS_OK);
            // Compared exactly, without a tolerance, because the calls describe the same joint in
            // the same frame.
            EXPECT_EQ(transform.position.position.X, position.position.X);
            EXPECT_EQ(transform.position.fConfidence, position.fConfidence);
            EXPECT_EQ(transform.orientation.fConfidence, orientation.fConfidence);
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(transform.orientation.orientation.elements[k], orientation.orientation.elements[k]);
            // Joints that are hidden in the truth or reported with a confidence under 0.3 add no
            // distance, though the agreement checks above still cover them.
            if (real.visible && position.fConfidence >= 0.3f) errors[j].push_back(distance(position.position, real.real));
        }
    }
    for (std::size_t j = 0; j < std::size(kJoints); ++j) {
        if (errors[j].size() < 10) continue;  // hidden most of the time (the neck behind the chin)
        EXPECT_LT(median(errors[j]), 150.0f) << kJoints[j].name << " over " << errors[j].size() << " frames";
    }
    // Index 0 is the head. Without this minimum, a run that tracked nobody would skip every joint
    // above and pass.
    EXPECT_GE(errors[0].size(), 100u);
}

// Needs no tracking, only a centre of mass for user 1, so frames before calibration can count too.
TEST_F(SkeletonOutput, LabelMapAndCentreOfMassFollowThePerson) {
    CalibrationFlow flow(rig.user, CalibrationFlow::Style::Older);
    std::vector<float> ratios, comErrors;
    while (rig.next()) {
        const scenes::PersonTruth* p = person();
        XnPoint3D com;
        // Frames with fewer than 2000 visible pixels are left out, since a few wrong pixels would
        // shift their ratio a lot.
        if (p == nullptr || rig.user.GetCoM(1, com) != XN_STATUS_OK || p->visiblePixels < 2000) continue;
        // The torso joint only stands in for the centre of mass, so the limit below is wider than
        // the one for joints.
        comErrors.push_back(distance(com, p->joints[scenes::kTorso].real));
        // User 0 asks for all users. With one person in the scene that map must equal the map of
        // user 1, and the map of user 2 must be empty.
        const LabelMap all = userPixels(rig.user, 0), one = userPixels(rig.user, 1), other = userPixels(rig.user, 2);
        ASSERT_EQ(all.status, XN_STATUS_OK);
        ASSERT_EQ(one.status, XN_STATUS_OK);
        ASSERT_EQ(other.status, XN_STATUS_OK);
        const std::size_t n = all.pixels();
        ASSERT_EQ(n, 640u * 480u);
        // The maps must be in separate buffers, otherwise the comparison below would compare one
        // buffer with itself.
        ASSERT_NE(all.data, one.data);
        EXPECT_TRUE(std::equal(all.data, all.data + n, one.data));
        EXPECT_EQ(other.labelled(), 0u);
        const std::size_t labelled = all.count(1);
        // A ratio of 1 is a perfect match: 9000 labelled of 10000 visible pixels gives 0.9, inside
        // the accepted 0.85 to 1.15.
        ratios.push_back(static_cast<float>(labelled) / static_cast<float>(p->visiblePixels));
    }
    ASSERT_GE(ratios.size(), 100u);
    EXPECT_NEAR(median(ratios), 1.0f, 0.15f);
    EXPECT_LT(median(comErrors), 400.0f);
}

TEST_F(SkeletonOutput, InactiveJointsOfATrackedUserAreNotReported) {
    CalibrationFlow flow(rig.user, CalibrationFlow::Style::Older);
    ASSERT_EQ(skeleton().SetSkeletonProfile(XN_SKEL_PROFILE_HEAD_HANDS), XN_STATUS_OK);
    int checked = 0, headSeen = 0;
    while (rig.next()) {
        if (!skeleton().IsTracking(1)) continue;
        ++checked;
        XnSkeletonJointPosition knee, head;
        // Set to 1 beforehand, so the zero expected below shows that the refused call still clears
        // the confidence.
        knee.fConfidence = 1;
        EXPECT_EQ(skeleton().GetSkeletonJointPosition(1, XN_SKEL_LEFT_KNEE, knee), XN_STATUS_JOINT_IS_NOT_ACTIVE);
        EXPECT_EQ(knee.fConfidence, 0);
        EXPECT_EQ(skeleton().GetSkeletonJointPosition(1, XN_SKEL_HEAD, head), XN_STATUS_OK);
        if (head.fConfidence > 0) ++headSeen;
    }
    EXPECT_GT(checked, 100);
    // With 150 tracked frames the limit is 150 * 4 / 5 = 120, so the head must be seen in at least
    // 121.
    EXPECT_GT(headSeen, checked * 4 / 5);  // not while the person walks out of the image
    // After the last frame the user is gone, so even an active joint reports a missing user.
    XnSkeletonJointPosition gone;
    EXPECT_EQ(skeleton().GetSkeletonJointPosition(1, XN_SKEL_HEAD, gone), XN_STATUS_NO_SUCH_USER);
}

}  // namespace
}  // namespace usertracker_module_test
