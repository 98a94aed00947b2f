// The hand pointer's choices on the real sensor classes: the first slot tracked
// now with a known head, and the depth colour under a hand, kept when the hand is outside
// the depth image.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GlutTestWindow.h"
#include "HandPointer.h"
#include "test_user_support.h"

namespace {

using sensortest::ScratchDir;

// A recording whose depth grows from left to right, so every column has a colour of its own.
std::string gradientRecording(const ScratchDir& dir, std::string* error) {
    const std::string oni = dir.path("gradient.oni");
    std::vector<uint16_t> depth(sensortest::kWidth * sensortest::kHeight);
    // Depths run from 500 to 500 + 12 * 639 + 479 = 8647, which fits in uint16_t and avoids 0, the
    // value OpenNI uses for no reading. Along a row each column is 12 deeper than the one before.
    for (int y = 0; y < sensortest::kHeight; ++y)
        for (int x = 0; x < sensortest::kWidth; ++x) depth[y * sensortest::kWidth + x] = 500 + 12 * x + y;
    *error = sensortest::writeRecording(oni, sensortest::depthOnly(), depth, nullptr, 2);
    // An empty error string means success; on failure the empty path makes SetUp stop with the
    // error as its message.
    return error->empty() ? oni : "";
}

class HandPointerOnSensor : public ::testing::Test {
protected:
    // The window comes first because creating a texture needs a current GL context, and the
    // texture is generated only after a frame has been read.
    void SetUp() override {
        hp::openGlutTestWindow(64, 64);
        std::string error;
        const std::string oni = gradientRecording(dir, &error);
        ASSERT_FALSE(oni.empty()) << error;
        ASSERT_TRUE(rig.setup(usertest::recordingConfig(dir, "gradient.xml", oni)));
        rig.frame();
        rig.depth.generateTexture();
    }

    // Members are destroyed in reverse order, so the rig that plays the recording goes before the
    // folder holding it.
    ScratchDir dir;
    usertest::Rig rig;
};

TEST_F(HandPointerOnSensor, SwatchTakesTheColourUnderTheHandOrKeepsTheLastOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        int pixelX, pixelY;  // -1: outside, the colour is kept
    };
    // Coordinates are cut towards zero: 100.7 reads column 100 and -0.5 still reads column 0,
    // while -1 and 640 are outside. Converting NaN or 1e12 to int is undefined in C++, so such
    // values have to be ruled out while still floats.
    const Case cases[] = {
        {100.7f, 50.2f, 100, 50}, {-0.5f, 10, 0, 10},  {639.9f, 479.9f, 639, 479}, {320, 240, 320, 240},
        {-1, 10, -1, -1},         {640, 10, -1, -1},   {10, 480, -1, -1},          {10, -3, -1, -1},
        {nan, 10, -1, -1},        {1e12f, 5, -1, -1},  {5, -1e12f, -1, -1},
    };
    for (const Case& c : cases) {
        // A recognisable starting colour shows whether a refused sample left all four channels
        // untouched.
        ofColor color(1, 2, 3, 4);
        const bool sampled = sampleSwatchColor(rig.depth, ofPoint(c.x, c.y, 1500), color);
        EXPECT_EQ(sampled, c.pixelX >= 0) << c.x << ", " << c.y;
        const ofColor expected = c.pixelX >= 0 ? rig.depth.getPixel(c.pixelX, c.pixelY) : ofColor(1, 2, 3, 4);
        EXPECT_EQ(color.r, expected.r) << c.x << ", " << c.y;
        EXPECT_EQ(color.g, expected.g) << c.x << ", " << c.y;
        EXPECT_EQ(color.b, expected.b) << c.x << ", " << c.y;
        EXPECT_EQ(color.a, expected.a) << c.x << ", " << c.y;
    }
    // Neighbouring columns differ, so the right pixel was read.
    ofColor left, right;
    // At row 100 these columns hold depths 500 + 480 + 100 = 1080 and 500 + 7200 + 100 = 7800.
    sampleSwatchColor(rig.depth, ofPoint(40, 100, 1), left);
    sampleSwatchColor(rig.depth, ofPoint(600, 100, 1), right);
    EXPECT_TRUE(left.r != right.r || left.g != right.g || left.b != right.b);
}

TEST_F(HandPointerOnSensor, TheFirstTrackedSlotWithAKnownHeadIsChosen) {
    struct Head {
        // Tracked defaults to true, so only the cases about untracked users spell it out.
        int slot;
        ofPoint point;
        bool tracked = true;
    };
    struct Case {
        std::vector<Head> heads;
        int chosen;
    };
    // The slot number decides, not the order of listing: slot 5 is filled before slot 2, yet 2 is
    // chosen. In the fourth case slots 0 and 1 each have a zero coordinate and are passed over for
    // 14, whose negative x is allowed. The last two show that a known head without tracking does
    // not count.
    const Case cases[] = {
        {{}, -1},
        {{{3, ofPoint(100, 200, 1800)}}, 3},
        {{{5, ofPoint(1, 1, 1)}, {2, ofPoint(300, 120, 2500)}}, 2},
        {{{0, ofPoint(100, 200, 0)}, {1, ofPoint(0, 200, 1500)}, {14, ofPoint(-5, 7, 900)}}, 14},
        {{{0, ofPoint(320, 240, 2000)}, {1, ofPoint(330, 250, 2100)}}, 0},
        {{{0, ofPoint(320, 240, 2000), false}, {4, ofPoint(330, 250, 2100)}}, 4},
        {{{2, ofPoint(320, 240, 2000), false}}, -1},
    };
    ASSERT_EQ(rig.user.getNumTrackedUsers(), 15);
    for (const Case& c : cases) {
        // All cases share one rig, so each starts from cleared slots; otherwise slot 2 of the
        // third case would win over slot 14 in the fourth. No frame is run before choosing, so the
        // marks set below stand.
        for (int i = 0; i < 15; ++i) {
            rig.user.getTrackedUser(i)->neck.begin.set(0, 0, 0);
            rig.user.getTrackedUser(i)->isTracked = false;
        }
        for (const Head& h : c.heads) {
            rig.user.getTrackedUser(h.slot)->neck.begin = h.point;
            rig.user.getTrackedUser(h.slot)->isTracked = h.tracked;
        }
        EXPECT_EQ(chooseTrackedUser(rig.user), c.chosen);
    }
}

// Skeletons, circles, swatches and the pointer range work in 640x480 pixels: a
// recording at another size is refused with a line saying so, and nobody is tracked
// on it; 640x480 is taken.
TEST(HandPointerResolution, OnlyTheFullDepthModeIsTaken) {
    struct Case {
        int width, height;
        bool taken;
    };
    for (const Case& c : {Case{320, 240, false}, Case{160, 120, false}, Case{640, 480, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Each size gets its own folder and rig, so nothing of a refused stream carries over to
        // the next size.
        ScratchDir dir;
        scenes::OniRecorder::Options options = sensortest::depthOnly();
        options.width = c.width;
        options.height = c.height;
        const std::vector<uint16_t> wall(static_cast<size_t>(c.width) * c.height, 2500);
        ASSERT_EQ(sensortest::writeRecording(dir.path("room.oni"), options, wall, nullptr, 3), "");
        usertest::Rig rig;
        std::string userLines;
        sensortest::StdoutCapture depthLines;
        // Opening the recording must succeed at every size, since the refusal is expected from the
        // depth generator's set-up.
        ASSERT_TRUE(rig.context.setupUsingXMLFile(usertest::recordingConfig(dir, "room.xml", dir.path("room.oni"))));
        EXPECT_EQ(rig.depth.setup(&rig.context), c.taken);
        // This capture ends before the next one begins, which keeps the depth generator's lines
        // apart from the user generator's.
        const std::string said = depthLines.finish();
        {
            sensortest::StdoutCapture capture;
            // User set-up depends on the depth set-up before it and must fail, without printing,
            // when that was refused.
            EXPECT_EQ(rig.user.setup(&rig.context, &rig.depth), c.taken);
            userLines = capture.finish();
        }
        const std::string refusal = "Depth generator: the depth stream is " + std::to_string(c.width) + " by " +
                                    std::to_string(c.height) + "; the program needs 640 by 480 (record or configure "
                                    "the sensor at 640x480)\n";
        // The line is searched for rather than compared whole, so other set-up output does not
        // matter.
        EXPECT_EQ(said.find(refusal) != std::string::npos, !c.taken) << said;
        if (!c.taken) {
            EXPECT_EQ(userLines, "") << "no user node on a refused depth stream";
        }
        EXPECT_EQ(rig.user.getNumTrackedUsers(), c.taken ? 15 : 0);
    }
}

// A generator without set-up gives the same -1 as a room with nobody to follow, so callers handle
// both alike.
TEST(HandPointerWithoutUsers, NothingIsChosenBeforeSetUp) {
    ofxUserGenerator user;
    EXPECT_EQ(chooseTrackedUser(user), -1);
}

}  // namespace
