// The user node inside XML configurations over a recording: its properties,
// and playback to the end of the file through every kind of wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OniRecorder.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

// Sets the number of frames written to the recording, and from it follow the frame IDs 1 to 12 the
// playback test expects and its limit of 36 waits.
constexpr int kRecordedFrames = 12;

class UserNodeInXml : public ::testing::Test {
protected:
    // Records the file once for the whole suite, so each test opens the same recording and must
    // leave it unchanged. The recorder has to be closed successfully before a rig plays the file.
    // No image stream is recorded, which is why writeFrame gets a null image.
    static void SetUpTestSuite() {
        recording_ = writeTempFile("empty_room.oni", "");
        scenes::OniRecorder::Options options;
        options.withImage = false;
        std::string error;
        auto recorder = scenes::OniRecorder::open(recording_, options, &error);
        ASSERT_NE(recorder, nullptr) << error;
        // One flat depth of 3200 over 640 x 480 pixels, repeated for each frame, so nothing in the
        // scene stands out or moves.
        std::vector<uint16_t> room(640 * 480, 3200);
        for (int i = 0; i < kRecordedFrames; ++i) ASSERT_TRUE(recorder->writeFrame(room.data(), nullptr, &error)) << error;
        ASSERT_TRUE(recorder->close(&error)) << error;
    }
    static void TearDownTestSuite() { std::remove(recording_.c_str()); }

    // Wraps the properties in a user node element. With an empty string the node is still in the
    // configuration, just without properties; to leave the node out, a test passes an empty string
    // to the rig itself.
    static std::string userNode(const std::string& properties) {
        return "<Node type=\"User\"><Configuration>" + properties + "</Configuration></Node>";
    }
    // The arguments go into the XML unescaped, so they must not contain quotes, ampersands or
    // angle brackets.
    static std::string property(const char* type, const char* name, const char* value) {
        return std::string("<Property type=\"") + type + "\" name=\"" + name + "\" value=\"" + value + "\"/>";
    }

    // Static because the suite set-up fills it before any fixture object exists.
    static std::string recording_;
};
std::string UserNodeInXml::recording_;

// Opens a new rig for each row, since the properties are given in the XML that the rig is opened
// with. A row either fails in initialisation with the exact status, or the node's capabilities and
// its property must agree with the row.
TEST_F(UserNodeInXml, PropertiesConfigureThePoseNeedAndThePoseCapability) {
    // In rows whose init is an error the last three fields are fillers: the loop moves on before
    // reading them. An unknown name and a known name with the wrong type give the same status,
    // while a known property with an out-of-range value gives XN_STATUS_BAD_PARAM.
    const struct {
        std::string properties;
        XnStatus init;
        XnBool needPose, poseDetection;
        const char* calibrationPose;
    } cases[] = {
        {"", XN_STATUS_OK, FALSE, TRUE, ""},
        {property("int", "NeedPoseForCalibration", "1"), XN_STATUS_OK, TRUE, TRUE, "Psi"},
        {property("int", "NeedPoseForCalibration", "0"), XN_STATUS_OK, FALSE, TRUE, ""},
        {property("int", "PoseDetectionSupported", "0"), XN_STATUS_OK, FALSE, FALSE, ""},
        // The configuration the application refuses: a pose is needed but cannot be detected.
        {property("int", "NeedPoseForCalibration", "1") + property("int", "PoseDetectionSupported", "0"),
         XN_STATUS_OK, TRUE, FALSE, "Psi"},
        {property("int", "NeedPoseForCalibration", "2"), XN_STATUS_BAD_PARAM, FALSE, FALSE, ""},
        {property("int", "Bogus", "1"), XN_STATUS_NO_SUCH_PROPERTY, FALSE, FALSE, ""},
        {property("string", "NeedPoseForCalibration", "1"), XN_STATUS_NO_SUCH_PROPERTY, FALSE, FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        PlaybackRig rig;
        const std::string error = rig.open(recording_, userNode(c.properties));
        if (c.init != XN_STATUS_OK) {
            EXPECT_EQ(error, std::string("InitFromXmlFile: ") + xnGetStatusString(c.init));
            continue;
        }
        ASSERT_EQ(error, "");
        xn::SkeletonCapability skeleton = rig.user.GetSkeletonCap();
        EXPECT_EQ(skeleton.NeedPoseForCalibration(), c.needPose);
        EXPECT_EQ(rig.user.IsCapabilitySupported(XN_CAPABILITY_POSE_DETECTION), c.poseDetection);
        EXPECT_TRUE(rig.user.IsCapabilitySupported(XN_CAPABILITY_SKELETON));
        // Prefilled so that a call which returns OK without writing the buffer fails, above all in
        // the rows that expect an empty pose name.
        XnChar pose[XN_MAX_NAME_LENGTH] = "unchanged";
        ASSERT_EQ(skeleton.GetCalibrationPose(pose), XN_STATUS_OK);
        EXPECT_STREQ(pose, c.calibrationPose);
        // Starts at 7, which is neither expected value, so the call must really write 0 or 1.
        XnUInt64 value = 7;
        ASSERT_EQ(rig.user.GetIntProperty("NeedPoseForCalibration", value), XN_STATUS_OK);
        EXPECT_EQ(value, c.needPose ? 1u : 0u);
    }
}

TEST_F(UserNodeInXml, SmoothingIsARealProperty) {
    // The value 1 is still accepted, and 3 is refused during initialisation.
    const struct {
        const char* value;
        XnStatus init;
        double smoothing;
    } cases[] = {{"0.25", XN_STATUS_OK, 0.25}, {"1", XN_STATUS_OK, 1.0}, {"3", XN_STATUS_BAD_PARAM, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PlaybackRig rig;
        const std::string error = rig.open(recording_, userNode(property("real", "Smoothing", c.value)));
        if (c.init != XN_STATUS_OK) {
            EXPECT_EQ(error, std::string("InitFromXmlFile: ") + xnGetStatusString(c.init));
            continue;
        }
        ASSERT_EQ(error, "");
        // Starts outside the expected values, so an unwritten result cannot pass.
        XnDouble smoothing = -1;
        ASSERT_EQ(rig.user.GetRealProperty("Smoothing", smoothing), XN_STATUS_OK);
        EXPECT_NEAR(smoothing, c.smoothing, 1e-6);
    }
}

// With detection hidden, starting it is refused, yet registering a callback still succeeds and
// yields a handle that can be unregistered. Clients that register before they look at the
// capability therefore keep working.
TEST_F(UserNodeInXml, HiddenPoseDetectionRefusesDetectionButKeepsRegistrations) {
    PlaybackRig rig;
    ASSERT_EQ(rig.open(recording_, userNode(property("int", "PoseDetectionSupported", "0"))), "");
    ASSERT_TRUE(rig.next());
    xn::PoseDetectionCapability pose = rig.user.GetPoseDetectionCap();
    EXPECT_EQ(pose.StartPoseDetection("Psi", 1), XN_STATUS_NOT_IMPLEMENTED);
    XnCallbackHandle handle = nullptr;
    EXPECT_EQ(pose.RegisterToPoseDetected([](xn::PoseDetectionCapability&, const XnChar*, XnUserID, void*) {},
                                          nullptr, handle),
              XN_STATUS_OK);
    EXPECT_NE(handle, nullptr);
    pose.UnregisterFromPoseDetected(handle);
}

// Every blocking wait must hand over each recorded frame once and then report the
// end of the file, with the user node created from the XML or by the client.
TEST_F(UserNodeInXml, PlaybackReachesTheEndThroughEveryWait) {
    enum class Wait { Any, All, One };
    const struct {
        Wait wait;
        bool userInXml;
    } cases[] = {{Wait::Any, true}, {Wait::All, true}, {Wait::One, true},
                 {Wait::Any, false}, {Wait::All, false}, {Wait::One, false}};
    for (const auto& c : cases) {
        // Gives each case its own number from 0 to 5: waiting for all with the node in the XML is
        // 1 * 2 + 1 = 3.
        SCOPED_TRACE(static_cast<int>(c.wait) * 2 + c.userInXml);
        PlaybackRig rig;
        ASSERT_EQ(rig.open(recording_, c.userInXml ? userNode("") : ""), "");
        XnStatus status = XN_STATUS_OK;
        int waits = 0;
        std::vector<XnUInt32> userFrames;
        // The limit ends the loop should the end of the file never be reported. A wait that kept
        // repeating frames would stop after 36 rounds and fail the checks below.
        while (status == XN_STATUS_OK && waits < 3 * kRecordedFrames) {
            ++waits;
            switch (c.wait) {
                case Wait::Any: status = rig.context.WaitAnyUpdateAll(); break;
                case Wait::All: status = rig.context.WaitAndUpdateAll(); break;
                case Wait::One: status = rig.context.WaitOneUpdateAll(rig.user); break;
            }
            // The wait that reports the end adds no entry, so a correct run makes 13 waits and
            // leaves 12 frame IDs.
            if (status == XN_STATUS_OK) userFrames.push_back(rig.user.GetFrameID());
        }
        EXPECT_EQ(status, XN_STATUS_EOF);
        // Must stop the test on a mismatch, because the loop below indexes all 12 entries.
        ASSERT_EQ(userFrames.size(), static_cast<std::size_t>(kRecordedFrames));
        for (int i = 0; i < kRecordedFrames; ++i) EXPECT_EQ(userFrames[i], static_cast<XnUInt32>(i + 1));
        EXPECT_EQ(rig.user.GetTimestamp(), rig.depth.GetTimestamp());
    }
}

}  // namespace
}  // namespace usertracker_module_test
