// The user generator's set-up against real OpenNI and our user-tracking module:
// its error paths with their console lines, the fifteen slots, the limb table,
// and what it draws before anybody is tracked.
#include "test_user_support.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>

#include <cstring>
#include <string>

#include "ofGraphics.h"

namespace {

using sensortest::ScratchDir;
using sensortest::StdoutCapture;
using usertest::Rig;

using usertest::kGreen;
using usertest::kRed;

// Draws the generator into a cleared view and reads it back.
hp::PixelImage drawnBy(ofxUserGenerator& user) {
    sensortest::beginView();
    ofSetupGraphicDefaults();
    user.draw();
    return sensortest::readView();
}

// Holds before set-up and after a failed one. update() and draw() are called on purpose: both must
// be harmless without slots. The indexes lie on both sides of the limits of the range 0 to 14, and
// even those inside it give null as long as no slot exists.
void expectNoSlots(ofxUserGenerator& user) {
    EXPECT_EQ(user.getNumTrackedUsers(), 0);
    for (int index : {-1, 0, 14, 15}) EXPECT_EQ(user.getTrackedUser(index), nullptr) << index;
    user.update();
    EXPECT_FALSE(user.foundUser);
    const hp::PixelImage view = drawnBy(user);
    EXPECT_EQ(hp::countPixels(view, sensortest::kBackground), view.width * view.height) << "draws nothing";
}

TEST(UserGeneratorSetup, ConstructionMakesNoCallAndHasNoSlots) {
    ofxUserGenerator user;
    EXPECT_FALSE(user.ready);
    EXPECT_FALSE(user.needsPoseForCalibration());
    // The limit of fifteen is known from the start, but getNumTrackedUsers() counts slots and is
    // still 0 before set-up.
    EXPECT_EQ(user.maxNumUsers, 15);
    EXPECT_EQ(user.numUsers, 15);
    EXPECT_FALSE(user.xnUserGenerator.IsValid());
    expectNoSlots(user);
}

TEST(UserGeneratorSetup, ContextNotReadyFailsSilently) {
    ScratchDir dir;
    Rig rig;
    // A text that set-up does not print, so the empty string below proves that the output was
    // captured and was empty.
    std::string out = "untouched";
    EXPECT_FALSE(rig.setup(dir.path("absent.xml"), &out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(rig.user.context, nullptr) << "no field changes";
    EXPECT_EQ(rig.user.depthGenerator, nullptr);
    expectNoSlots(rig.user);
}

TEST(UserGeneratorSetup, NoUserNodeToFindOrCreatePrintsBothStatusLines) {
    ScratchDir dir;
    Rig rig;
    // A context without any node: the module has no depth node to build a user node on.
    ASSERT_TRUE(rig.context.setupUsingXMLFile(dir.config("nothing.xml", "")));
    // Starts after the context is open, so that only lines from the user generator's set-up are
    // compared.
    StdoutCapture capture;
    EXPECT_FALSE(rig.user.setup(&rig.context, &rig.depth));
    const std::string out = capture.finish();

    const std::string find = "Find user generator status: ";
    const std::string announced = "The configuration declares no user node: one is created\n";
    const std::string create = "Create user generator status: ";
    // Each line is located by the end of the one before. The first prefix is 28 characters and "No
    // match found" 14, so the newline is at 42, afterFind is 43 and the status is cut as 43 - 1 -
    // 28 = 14 characters. Without a newline, npos + 1 wraps to 0 and the next comparison fails.
    const size_t afterFind = out.find('\n') + 1;
    ASSERT_EQ(out.compare(0, find.size(), find), 0) << out;
    ASSERT_EQ(out.compare(afterFind, announced.size(), announced), 0) << out;
    const size_t second = afterFind + announced.size();
    ASSERT_EQ(out.compare(second, create.size(), create), 0) << out;
    const std::string findStatus = out.substr(find.size(), afterFind - 1 - find.size());
    const std::string createStatus = out.substr(second + create.size());
    EXPECT_EQ(findStatus, "No match found");
    // The status text itself is left open. An empty one would pass this check, since npos equals
    // size() - 1 at size 0, so the length is checked below.
    EXPECT_EQ(createStatus.find('\n'), createStatus.size() - 1) << "no hint without a depth node: the create line is last";
    EXPECT_NE(createStatus, "OK\n");
    EXPECT_GT(createStatus.size(), 1u);
    EXPECT_FALSE(rig.user.ready);
    expectNoSlots(rig.user);
}

// OpenNI with the modules of the build minus ours: a depth node, but nothing that
// makes user nodes. The failure is followed by where the README tells what to do.
TEST(UserGeneratorSetup, WithoutTheUserModuleAHintNamesTheReadmeSection) {
    ScratchDir dir, openni;
    std::string error;
    const std::string oni = usertest::emptyRoomRecording(dir, 3, &error);
    ASSERT_FALSE(oni.empty()) << error;
    // Read before the variable is changed: it locates the module list to copy and is put back at
    // the end.
    const std::string ours = sensortest::env("OPEN_NI_INSTALL_PATH");
    std::ifstream list(ours + "/var/lib/ni/modules.xml");
    std::string modules, line;
    while (std::getline(list, line))
        if (line.find("Handpointer") == std::string::npos) modules += line + "\n";
    // Recordings are played by this module, so without it the failure would come from the missing
    // depth node. Asserting here also keeps a fatal exit ahead of the changed variable.
    ASSERT_NE(modules.find("libnimRecorder"), std::string::npos) << modules;
    std::system(("mkdir -p '" + openni.path("var/lib/ni") + "'").c_str());
    sensortest::writeFile(openni.path("var/lib/ni/modules.xml"), modules);

    ::setenv("OPEN_NI_INSTALL_PATH", openni.path("").c_str(), 1);
    std::string out;
    bool ok;
    {
        // The rig lives and dies within this block, while OpenNI is pointed at the reduced list;
        // only the results outlive it. The check inside is non-fatal, so a failure still reaches
        // the line that restores the variable.
        Rig rig;
        ok = rig.setup(usertest::recordingConfig(dir, "room.xml", oni), &out);
        EXPECT_TRUE(rig.depth.getXnDepthGenerator().IsValid());
    }
    ::setenv("OPEN_NI_INSTALL_PATH", ours.c_str(), 1);
    EXPECT_FALSE(ok);
    // The create status has no fixed text here, so the pieces are looked for in order instead of
    // comparing the whole output.
    EXPECT_TRUE(usertest::inOrder(out, {"Find user generator status: No match found\n",
                                        "The configuration declares no user node: one is created\n",
                                        "Create user generator status: ",
                                        "No user-tracking module is registered with OpenNI: see \"Using a depth "
                                        "sensor\" in README.md\n"}))
        << out;
}

TEST(UserGeneratorSetup, PoseRequiredWithoutPoseDetectionFails) {
    ScratchDir dir;
    std::string error;
    const std::string oni = usertest::emptyRoomRecording(dir, 3, &error);
    ASSERT_FALSE(oni.empty()) << error;
    Rig rig;
    std::string out;
    // The node asks for a pose (1) but offers no pose detection (0).
    EXPECT_FALSE(rig.setup(usertest::recordingConfig(dir, "no_pose.xml", oni, usertest::userNode(1, 0)), &out));
    EXPECT_EQ(out, "Find user generator status: OK\nPose required, but not supported!\n");
    EXPECT_TRUE(rig.user.needsPoseForCalibration()) << "set before the capability check";
    EXPECT_FALSE(rig.user.ready);
    expectNoSlots(rig.user);
}

struct SetupCase {
    const char* name;
    // -1 declares no user node and leaves it to the generator to create one; 0 and 1 declare a
    // node without and with a required pose.
    int needPose;
    const char* findLines;  // what the set-up prints
    bool needsPose;
    const char* pose;
};

class UserGeneratorReady : public ::testing::TestWithParam<SetupCase> {};

TEST_P(UserGeneratorReady, HasFifteenUnboundSlotsWithNobodyInView) {
    const SetupCase& c = GetParam();
    ScratchDir dir;
    std::string error;
    const std::string oni = usertest::emptyRoomRecording(dir, 5, &error);
    ASSERT_FALSE(oni.empty()) << error;
    const std::string nodes = c.needPose < 0 ? "" : usertest::userNode(c.needPose, 1);
    Rig rig;
    std::string out;
    ASSERT_TRUE(rig.setup(usertest::recordingConfig(dir, "room.xml", oni, nodes), &out)) << out;
    EXPECT_EQ(out, c.findLines);
    EXPECT_TRUE(rig.user.ready);
    EXPECT_EQ(rig.user.needsPoseForCalibration(), c.needsPose);
    EXPECT_STREQ(rig.user.calibrationPose, c.pose);

    // Plays all five recorded frames, which show an empty room, so a slot bound afterwards would
    // be a false find.
    for (int frame = 0; frame < 5; ++frame) rig.frame();
    EXPECT_EQ(rig.frameId(), 5u);
    ASSERT_EQ(rig.user.getNumTrackedUsers(), 15);
    EXPECT_EQ(rig.user.numUsers, 15);
    EXPECT_FALSE(rig.user.foundUser);
    // Slots hold the addresses of the user and depth generators, so neither may be moved in memory
    // after set-up.
    for (int i = 0; i < 15; ++i) {
        ofxTrackedUser* slot = rig.user.getTrackedUser(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->id, kNoUserId);
        EXPECT_FALSE(slot->isTracked);
        EXPECT_EQ(slot->userGenerator, &rig.user);
        EXPECT_EQ(slot->xnUserGenerator, rig.user.getXnUserGenerator());
        EXPECT_EQ(slot->depthGenerator, &rig.depth);
        for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) EXPECT_FALSE(slot->limb(l)->found);
    }
    for (int i = 1; i < 15; ++i) EXPECT_NE(rig.user.getTrackedUser(i), rig.user.getTrackedUser(i - 1));
    EXPECT_EQ(rig.user.getTrackedUser(-1), nullptr);
    EXPECT_EQ(rig.user.getTrackedUser(15), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, UserGeneratorReady,
    ::testing::Values(SetupCase{"created_by_the_generator", -1,
                                "Find user generator status: No match found\n"
                                "The configuration declares no user node: one is created\n"
                                "Create user generator status: OK\n",
                                false, ""},
                      SetupCase{"declared_without_pose", 0, "Find user generator status: OK\n", false, ""},
                      SetupCase{"declared_with_pose", 1, "Find user generator status: OK\n", true, "Psi"}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST(UserGeneratorDrawing, NobodyTrackedDrawsARedDotAndNoLimb) {
    ScratchDir dir;
    std::string error;
    const std::string oni = usertest::emptyRoomRecording(dir, 3, &error);
    ASSERT_FALSE(oni.empty()) << error;
    Rig rig;
    ASSERT_TRUE(rig.setup(usertest::recordingConfig(dir, "room.xml", oni)));
    rig.frame();

    const hp::PixelImage view = drawnBy(rig.user);
    // The points 6 pixels left and right of the centre lie inside the radius of 10; x = 25 is 15
    // away and lies outside.
    EXPECT_EQ(view.at(10, 10), kRed);
    EXPECT_EQ(view.at(4, 10), kRed);
    EXPECT_EQ(view.at(16, 10), kRed);
    EXPECT_EQ(view.at(25, 10), sensortest::kBackground) << "radius 10";
    EXPECT_EQ(hp::countPixels(view, kGreen), 0);
    const hp::Box red = hp::boundingBox(view, kRed);
    // The centre at 10 plus the radius of 10 gives 20, the furthest that red may reach.
    EXPECT_LE(red.right, 20) << "only the dot and the ids at the origin: no limb";
    EXPECT_LE(red.bottom, 20);
}

TEST(UserGeneratorPose, APoseNameIsCutToTheBufferNeverPastIt) {
    struct Case {
        const char* name;  // null: the module named no pose
        std::string stored;
    };
    // The longest name kept whole: the buffer needs its last place for the terminator. One letter
    // more loses the T.
    const std::string nineteen = "ABCDEFGHIJKLMNOPQRS";
    const std::string twenty = nineteen + "T";
    const std::string eighty(80, 'x');
    const Case cases[] = {
        {"Psi", "Psi"},
        {"", ""},
        {nullptr, ""},
        {nineteen.c_str(), nineteen},
        {twenty.c_str(), nineteen},
        {eighty.c_str(), std::string(19, 'x')},
    };
    for (const Case& c : cases) {
        // The guard lies directly behind the pose, so a write just past the buffer changes it.
        struct {
            XnChar pose[ofxUserGenerator::kCalibrationPoseSize];
            XnChar guard[8];
        } room;
        // Filled with a non-zero byte, so a missing terminator shows as extra # characters in the
        // stored name.
        std::memset(&room, '#', sizeof(room));
        ofxUserGenerator::storeCalibrationPose(room.pose, c.name);
        const std::string label = c.name ? c.name : "(null)";
        EXPECT_EQ(std::string(room.pose), c.stored) << label;
        EXPECT_EQ(std::string(room.guard, sizeof(room.guard)), std::string(8, '#')) << label;
    }
}

}  // namespace
