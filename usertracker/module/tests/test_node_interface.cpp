// The user node's interface as a client sees it through OpenNI, over a mock depth
// node: capabilities, label maps, users, joints, profiles, poses and statuses.
#include <gtest/gtest.h>

#include <XnPropNames.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

// A flat surface 2.5 m away that fills the frame, so there is nobody to find. The size has to
// match the depth node's current output mode.
std::vector<uint16_t> wall(XnUInt32 width = 640, XnUInt32 height = 480) {
    return std::vector<uint16_t>(static_cast<std::size_t>(width) * height, 2500);
}

class UserNode : public ::testing::Test {
protected:
    // A fresh rig for each test. The fatal check keeps the test body from running on a node that
    // did not open.
    void SetUp() override { ASSERT_EQ(rig.open(), ""); }
    // Fetched anew on each call, because the capability can only be had once SetUp has opened the
    // rig.
    xn::SkeletonCapability skeleton() { return rig.user.GetSkeletonCap(); }
    xn::PoseDetectionCapability pose() { return rig.user.GetPoseDetectionCap(); }
    MockDepthRig rig;
};

TEST_F(UserNode, AdvertisesOnlySkeletonAndPoseDetection) {
    const struct {
        const char* capability;
        XnBool supported;
    } cases[] = {
        {XN_CAPABILITY_SKELETON, TRUE},      {XN_CAPABILITY_POSE_DETECTION, TRUE},
        {XN_CAPABILITY_MIRROR, FALSE},       {XN_CAPABILITY_FRAME_SYNC, FALSE},
        {XN_CAPABILITY_LOCK_AWARE, FALSE},   {XN_CAPABILITY_ERROR_STATE, FALSE},
        {XN_CAPABILITY_ALTERNATIVE_VIEW_POINT, FALSE}, {XN_CAPABILITY_EXTENDED_SERIALIZATION, FALSE},
        {XN_CAPABILITY_CROPPING, FALSE},     {"User::Nonsense", FALSE},
    };
    // The invented name at the end of the table has to be answered with FALSE like any capability
    // the node lacks.
    for (const auto& c : cases) {
        EXPECT_EQ(rig.user.IsCapabilitySupported(c.capability), c.supported) << c.capability;
    }
}

TEST_F(UserNode, HandsOutAFullFrameLabelMapBeforeTheFirstFrameAndAfter) {
    // 0 asks for everybody's pixels, 1 and 15 are the ends of the id range and 99 lies beyond it.
    // None of them is a user here, yet each gets a full, empty map and not an error.
    for (XnUserID user : {0u, 1u, 15u, 99u}) {
        const LabelMap scene = userPixels(rig.user, user);
        ASSERT_EQ(scene.status, XN_STATUS_OK) << user;
        ASSERT_NE(scene.data, nullptr) << user;
        EXPECT_EQ(scene.width, 640u);
        EXPECT_EQ(scene.height, 480u);
        EXPECT_EQ(scene.dataSize, 640u * 480u * sizeof(XnLabel));
        // Before any depth arrived the map counts as frame 0 and as not new, but it already has
        // its final size.
        EXPECT_EQ(scene.frameId, 0u);
        EXPECT_EQ(scene.fps, 30u);
        EXPECT_FALSE(scene.isNew);
        EXPECT_EQ(scene.labelled(), 0u) << user;
    }
    ASSERT_EQ(rig.push(wall()), XN_STATUS_OK);
    const LabelMap scene = userPixels(rig.user, 0);
    ASSERT_EQ(scene.status, XN_STATUS_OK);
    EXPECT_EQ(scene.frameId, 1u);
    EXPECT_TRUE(scene.isNew);
    EXPECT_EQ(scene.width, 640u);
    EXPECT_EQ(scene.labelled(), 0u);
}

TEST_F(UserNode, NobodyInAnEmptyRoom) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(rig.push(wall()), XN_STATUS_OK);
    EXPECT_EQ(rig.user.GetFrameID(), 5u);
    // The rig's frames are 33333 microseconds apart, so the fifth is stamped 166665.
    EXPECT_EQ(rig.user.GetTimestamp(), 5u * 33333u);
    EXPECT_EQ(rig.user.GetNumberOfUsers(), 0);
    XnUserID ids[15];
    XnUInt16 count = 15;
    ASSERT_EQ(rig.user.GetUsers(ids, count), XN_STATUS_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(UserNode, CommandsAndQueriesAboutNobodyFailCleanly) {
    // With a frame processed, the failures below are due to the missing user and not to missing
    // data.
    ASSERT_EQ(rig.push(wall()), XN_STATUS_OK);
    // 16 is the first id past the range. 70000 does not fit in 16 bits and would turn into 4464 if
    // it were cut. 0 stands for everybody in a label map but is no user to a command.
    for (XnUserID user : {0u, 1u, 15u, 16u, 70000u}) {
        SCOPED_TRACE(user);
        // Filled with other values first, so the zeros below prove that a failed call clears its
        // output and does not leave old numbers behind.
        XnPoint3D com{1, 2, 3};
        EXPECT_EQ(rig.user.GetCoM(user, com), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(com.X, 0);
        EXPECT_EQ(com.Z, 0);
        EXPECT_EQ(skeleton().RequestCalibration(user, TRUE), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(skeleton().AbortCalibration(user), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(skeleton().StartTracking(user), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(skeleton().StopTracking(user), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(skeleton().Reset(user), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(pose().StartPoseDetection("Psi", user), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(pose().StopPoseDetection(user), XN_STATUS_NO_SUCH_USER);
        EXPECT_FALSE(skeleton().IsTracking(user));
        EXPECT_FALSE(skeleton().IsCalibrated(user));
        EXPECT_FALSE(skeleton().IsCalibrating(user));
        XnSkeletonJointPosition joint;
        // A caller that ignores the status then finds confidence 0 and not the value it had
        // before.
        joint.fConfidence = 1;
        joint.position = XnVector3D{5, 5, 5};
        EXPECT_EQ(skeleton().GetSkeletonJointPosition(user, XN_SKEL_HEAD, joint), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(joint.fConfidence, 0);
        EXPECT_EQ(joint.position.X, 0);
        XnSkeletonJointTransformation transform;
        transform.orientation.fConfidence = 1;
        EXPECT_EQ(skeleton().GetSkeletonJoint(user, XN_SKEL_LEFT_HAND, transform), XN_STATUS_NO_SUCH_USER);
        EXPECT_EQ(transform.orientation.fConfidence, 0);
        EXPECT_EQ(transform.position.fConfidence, 0);
    }
}

TEST_F(UserNode, OffersTheFifteenJointsOfAFullSkeleton) {
    const struct {
        XnSkeletonJoint joint;
        XnBool available;
    } cases[] = {
        {XN_SKEL_HEAD, TRUE},           {XN_SKEL_NECK, TRUE},           {XN_SKEL_TORSO, TRUE},
        {XN_SKEL_WAIST, FALSE},         {XN_SKEL_LEFT_COLLAR, FALSE},   {XN_SKEL_LEFT_SHOULDER, TRUE},
        {XN_SKEL_LEFT_ELBOW, TRUE},     {XN_SKEL_LEFT_WRIST, FALSE},    {XN_SKEL_LEFT_HAND, TRUE},
        {XN_SKEL_LEFT_FINGERTIP, FALSE}, {XN_SKEL_RIGHT_SHOULDER, TRUE}, {XN_SKEL_RIGHT_HAND, TRUE},
        {XN_SKEL_LEFT_HIP, TRUE},       {XN_SKEL_LEFT_KNEE, TRUE},      {XN_SKEL_LEFT_ANKLE, FALSE},
        {XN_SKEL_LEFT_FOOT, TRUE},      {XN_SKEL_RIGHT_HIP, TRUE},      {XN_SKEL_RIGHT_FOOT, TRUE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skeleton().IsJointAvailable(c.joint), c.available) << c.joint;
        // No profile has been set yet, so this also shows that every available joint is active
        // from the start.
        EXPECT_EQ(skeleton().IsJointActive(c.joint), c.available) << c.joint;
    }
    XnSkeletonJointPosition joint;
    // There is no user 1 either, so the status shows that the joint is checked before the user.
    EXPECT_EQ(skeleton().GetSkeletonJointPosition(1, XN_SKEL_WAIST, joint), XN_STATUS_BAD_PARAM);
    EXPECT_EQ(skeleton().SetJointActive(XN_SKEL_LEFT_WRIST, TRUE), XN_STATUS_BAD_PARAM);
}

// Gives the active joints in the node's own order. A failed call gives an empty list, the same as
// the profile without joints.
std::vector<XnSkeletonJoint> activeJoints(xn::SkeletonCapability skeleton) {
    XnSkeletonJoint joints[24];
    // Room going in, number of joints coming back. 24 places are more than the fifteen available
    // joints can fill.
    XnUInt16 count = 24;
    if (skeleton.EnumerateActiveJoints(joints, count) != XN_STATUS_OK) return {};
    return std::vector<XnSkeletonJoint>(joints, joints + count);
}

// The cookie has to point to an int that lives as long as the registration. The tests pass the
// address of a local counter and unregister before it goes out of scope.
void XN_CALLBACK_TYPE countChange(xn::ProductionNode&, void* cookie) { ++*static_cast<int*>(cookie); }

TEST_F(UserNode, ProfilesSelectTheirJoints) {
    using J = std::vector<XnSkeletonJoint>;
    // The lists are compared element by element, so each has to name its joints in the order the
    // node enumerates them.
    const struct {
        XnSkeletonProfile profile;
        J joints;
    } cases[] = {
        {XN_SKEL_PROFILE_NONE, {}},
        {XN_SKEL_PROFILE_HEAD_HANDS, {XN_SKEL_HEAD, XN_SKEL_LEFT_HAND, XN_SKEL_RIGHT_HAND}},
        {XN_SKEL_PROFILE_LOWER, {XN_SKEL_TORSO, XN_SKEL_LEFT_HIP, XN_SKEL_LEFT_KNEE, XN_SKEL_LEFT_FOOT,
                                 XN_SKEL_RIGHT_HIP, XN_SKEL_RIGHT_KNEE, XN_SKEL_RIGHT_FOOT}},
        {XN_SKEL_PROFILE_UPPER, {XN_SKEL_HEAD, XN_SKEL_NECK, XN_SKEL_TORSO, XN_SKEL_LEFT_SHOULDER,
                                 XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND, XN_SKEL_RIGHT_SHOULDER,
                                 XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND}},
        {XN_SKEL_PROFILE_ALL, {XN_SKEL_HEAD, XN_SKEL_NECK, XN_SKEL_TORSO, XN_SKEL_LEFT_SHOULDER,
                               XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND, XN_SKEL_RIGHT_SHOULDER,
                               XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND, XN_SKEL_LEFT_HIP, XN_SKEL_LEFT_KNEE,
                               XN_SKEL_LEFT_FOOT, XN_SKEL_RIGHT_HIP, XN_SKEL_RIGHT_KNEE, XN_SKEL_RIGHT_FOOT}},
    };
    int changes = 0;
    XnCallbackHandle handle = nullptr;
    ASSERT_EQ(skeleton().RegisterToJointConfigurationChange(countChange, &changes, handle), XN_STATUS_OK);
    for (const auto& c : cases) {
        EXPECT_TRUE(skeleton().IsProfileAvailable(c.profile));
        ASSERT_EQ(skeleton().SetSkeletonProfile(c.profile), XN_STATUS_OK);
        EXPECT_EQ(activeJoints(skeleton()), c.joints) << c.profile;
    }
    // One notice for each of the five profiles set, including the one that leaves no joint active.
    EXPECT_EQ(changes, 5);
    skeleton().UnregisterFromJointConfigurationChange(handle);
    // The five profiles have the values 1 to 5, so 0 and 6 are the nearest values outside on
    // either side.
    EXPECT_FALSE(skeleton().IsProfileAvailable(static_cast<XnSkeletonProfile>(0)));
    EXPECT_FALSE(skeleton().IsProfileAvailable(static_cast<XnSkeletonProfile>(6)));
    EXPECT_EQ(skeleton().SetSkeletonProfile(static_cast<XnSkeletonProfile>(6)), XN_STATUS_BAD_PARAM);
    EXPECT_EQ(changes, 5);
}

TEST_F(UserNode, SingleJointsSwitchOnAndOffOverAProfile) {
    ASSERT_EQ(skeleton().SetSkeletonProfile(XN_SKEL_PROFILE_HEAD_HANDS), XN_STATUS_OK);
    // Single joints change the set the profile left: head and both hands, plus the left elbow,
    // minus the head, makes three.
    ASSERT_EQ(skeleton().SetJointActive(XN_SKEL_LEFT_ELBOW, TRUE), XN_STATUS_OK);
    ASSERT_EQ(skeleton().SetJointActive(XN_SKEL_HEAD, FALSE), XN_STATUS_OK);
    // The elbow comes first although it was switched on last, because the list follows the joint
    // order and not the order of the calls.
    const std::vector<XnSkeletonJoint> expected{XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND, XN_SKEL_RIGHT_HAND};
    EXPECT_EQ(activeJoints(skeleton()), expected);
    EXPECT_TRUE(skeleton().IsJointActive(XN_SKEL_LEFT_ELBOW));
    EXPECT_FALSE(skeleton().IsJointActive(XN_SKEL_HEAD));
    EXPECT_FALSE(skeleton().IsJointActive(XN_SKEL_NECK));

    XnSkeletonJoint two[2];
    // Three joints are active and there is room for two. This is an error, unlike GetUsers, which
    // fills the room it has and succeeds.
    XnUInt16 room = 2;
    EXPECT_EQ(skeleton().EnumerateActiveJoints(two, room), XN_STATUS_OUTPUT_BUFFER_OVERFLOW);
}

TEST_F(UserNode, OffersThePsiPoseOnly) {
    EXPECT_EQ(pose().GetNumberOfPoses(), 1u);
    XnChar name[XN_MAX_NAME_LENGTH];
    // The caller provides the text buffers: one pointer for each name, with the length of each
    // buffer passed beside them.
    XnChar* names[1] = {name};
    XnUInt32 count = 1;
    ASSERT_EQ(pose().GetAllAvailablePoses(names, XN_MAX_NAME_LENGTH, count), XN_STATUS_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(name, "Psi");
    count = 1;
    // "Psi" needs four characters with its terminator, so a buffer of three is too short.
    EXPECT_EQ(pose().GetAllAvailablePoses(names, 3, count), XN_STATUS_OUTPUT_BUFFER_OVERFLOW);
    // With no room at all the call fails but sets count to 1, so a caller can learn how many
    // buffers to provide.
    count = 0;
    EXPECT_EQ(pose().GetAllAvailablePoses(names, XN_MAX_NAME_LENGTH, count), XN_STATUS_OUTPUT_BUFFER_OVERFLOW);
    EXPECT_EQ(count, 1u);

    // The rig was opened without asking for the pose, so none is needed and its name is empty. The
    // buffer starts as "unchanged" to show that the empty name was really written.
    EXPECT_FALSE(skeleton().NeedPoseForCalibration());
    XnChar calibrationPose[XN_MAX_NAME_LENGTH] = "unchanged";
    ASSERT_EQ(skeleton().GetCalibrationPose(calibrationPose), XN_STATUS_OK);
    EXPECT_STREQ(calibrationPose, "");
}

TEST_F(UserNode, KeepsNoCalibrationData) {
    // Saving is refused outright, even for a user that does not exist: the status is not
    // XN_STATUS_NO_SUCH_USER.
    EXPECT_EQ(skeleton().SaveCalibrationDataToFile(1, "/tmp/never-written.bin"), XN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(skeleton().LoadCalibrationDataFromFile(1, "/tmp/never-written.bin"), XN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(skeleton().SaveCalibrationData(1, 0), XN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(skeleton().LoadCalibrationData(1, 0), XN_STATUS_NOT_IMPLEMENTED);
    EXPECT_FALSE(skeleton().IsCalibrationData(0));
    // Clearing a slot succeeds although nothing can be stored in it, as the slot is empty
    // afterwards either way.
    EXPECT_EQ(skeleton().ClearCalibrationData(0), XN_STATUS_OK);
}

TEST_F(UserNode, SmoothingTakesFactorsFromZeroToOne) {
    // Both ends of the range are allowed. NaN needs its own case because every ordered comparison
    // with it is false, so a test for "below 0 or above 1" would let it through.
    const struct {
        XnFloat factor;
        XnStatus status;
    } cases[] = {
        {0.0f, XN_STATUS_OK},          {0.5f, XN_STATUS_OK},         {1.0f, XN_STATUS_OK},
        {-0.1f, XN_STATUS_BAD_PARAM},  {1.5f, XN_STATUS_BAD_PARAM},  {std::nanf(""), XN_STATUS_BAD_PARAM},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skeleton().SetSmoothing(c.factor), c.status) << c.factor;
    }
    XnDouble smoothing = -1;
    ASSERT_EQ(rig.user.GetRealProperty("Smoothing", smoothing), XN_STATUS_OK);
    // 1.0 was the last factor accepted. The three refused after it must not have changed the
    // setting.
    EXPECT_DOUBLE_EQ(smoothing, 1.0);
}

TEST_F(UserNode, GeneratesFromCreationUntilStopped) {
    EXPECT_TRUE(rig.user.IsGenerating());
    int runningChanges = 0, newData = 0;
    XnCallbackHandle running = nullptr, data = nullptr;
    ASSERT_EQ(rig.user.RegisterToGenerationRunningChange(countChange, &runningChanges, running), XN_STATUS_OK);
    ASSERT_EQ(rig.user.RegisterToNewDataAvailable(countChange, &newData, data), XN_STATUS_OK);
    ASSERT_EQ(rig.push(wall()), XN_STATUS_OK);
    EXPECT_EQ(rig.user.GetFrameID(), 1u);
    // Only a lower bound: the test needs to know that new data was announced, not how often.
    EXPECT_GE(newData, 1);

    rig.user.StopGenerating();
    EXPECT_FALSE(rig.user.IsGenerating());
    // Sent straight to the depth node and followed by an update that waits for nobody, since the
    // stopped user node will not produce data. 66666 is the second frame's time, 2 * 33333, and
    // the size is two bytes per pixel.
    ASSERT_EQ(rig.depth.SetData(2, 66666, 640 * 480 * 2, wall().data()), XN_STATUS_OK);
    rig.context.WaitNoneUpdateAll();
    // A stopped node keeps its last frame number even though the depth node has moved on.
    EXPECT_EQ(rig.user.GetFrameID(), 1u);

    ASSERT_EQ(rig.user.StartGenerating(), XN_STATUS_OK);
    // The second frame did not go through push(), so the rig's own frame counter is brought into
    // step by hand.
    rig.frames = 2;
    ASSERT_EQ(rig.push(wall()), XN_STATUS_OK);
    // After the restart the number goes on from 1 to 2 and does not begin again.
    EXPECT_EQ(rig.user.GetFrameID(), 2u);
    // One change for the stop and one for the start. Generating from creation is not among them,
    // as the callback was registered later.
    EXPECT_EQ(runningChanges, 2);
    rig.user.UnregisterFromGenerationRunningChange(running);
    rig.user.UnregisterFromNewDataAvailable(data);
}

TEST(UserNodeResolution, LabelMapFollowsTheDepthResolution) {
    const struct {
        XnUInt32 width, height;
    } cases[] = {{640, 480}, {320, 240}};
    for (const auto& c : cases) {
        MockDepthRig rig;
        // The size is given when the rig opens, so here the node starts at each resolution. The
        // next test changes it while running.
        ASSERT_EQ(rig.open(c.width, c.height), "");
        for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.push(wall(c.width, c.height)), XN_STATUS_OK);
        const LabelMap scene = userPixels(rig.user, 0);
        ASSERT_EQ(scene.status, XN_STATUS_OK);
        EXPECT_EQ(scene.width, c.width);
        EXPECT_EQ(scene.height, c.height);
        EXPECT_EQ(scene.labelled(), 0u);
    }
}

TEST(UserNodeResolution, ANewOutputModeMidStreamResizesTheLabelMap) {
    MockDepthRig rig;
    ASSERT_EQ(rig.open(640, 480), "");
    ASSERT_EQ(rig.push(wall(640, 480)), XN_STATUS_OK);
    XnMapOutputMode small{320, 240, 30};
    XnMapOutputMode modes[2] = {{640, 480, 30}, small};
    rig.depth.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 2);
    rig.depth.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(modes), modes);
    // Set before the smaller wall is pushed, because a frame has to fit the mode the depth node is
    // in.
    ASSERT_EQ(rig.depth.SetMapOutputMode(small), XN_STATUS_OK);
    ASSERT_EQ(rig.push(wall(320, 240)), XN_STATUS_OK);
    const LabelMap scene = userPixels(rig.user, 0);
    ASSERT_EQ(scene.status, XN_STATUS_OK);
    EXPECT_EQ(scene.width, 320u);
    EXPECT_EQ(scene.height, 240u);
    // The new size does not restart the count: the first small frame is the second frame overall.
    EXPECT_EQ(scene.frameId, 2u);
}

}  // namespace
}  // namespace usertracker_module_test
