// testApp's own frames in this process: its real set-up from the data folder's
// configuration, here a recording of an empty room, so that nobody is tracked and
// the slots keep what a test puts in them (the user generator leaves slots of
// untracked users alone; a test marks its slots tracked after the generator's
// refresh, as the generator does for a tracked user); a 1024x768 window set up
// through the framework, drawn as the display pass draws it and read back before
// the swap; the real X pointer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "HandPointer.h"
#include "Pixels.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"
#include "testApp.h"
#include "test_user_support.h"
// Last: Xlib's macros (Status among them) would break OpenNI's headers.
#include "program_run.h"

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
const hp::Pixel kYellow = {255, 255, 0, 255};
const hp::Pixel kWhite = {255, 255, 255, 255};
const hp::Pixel kGrey = {100, 100, 100, 255};
using usertest::kRed;

hp::Pixel pixelOf(const ofColor& c) {
    return {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
}

// The display pass around the application's draw: viewport, clear to the
// background, screen projection, draw; read back before the swap.
hp::PixelImage drawnFrame(testApp& app) {
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(kGrey.r / 255.0f, kGrey.g / 255.0f, kGrey.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ofSetupScreen();
    app.draw();
    return hp::readBackBuffer(0, 0, kWindowWidth, kWindowHeight, kWindowHeight);
}

// Only the text the framework draws for `text` at (10, 500), white on the background.
hp::PixelImage drawnText(const std::string& text) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ofSetupScreen();
    ofSetColor(255, 255, 255);
    ofDrawBitmapString(text, 10, 500);
    return hp::readBackBuffer(0, 0, kWindowWidth, kWindowHeight, kWindowHeight);
}

// White pixels left of the swatches and below the depth view, where only the
// overlay text is drawn; -1 where the two frames agree.
int firstTextDifference(const hp::PixelImage& a, const hp::PixelImage& b) {
    for (int y = 481; y < kWindowHeight; ++y)
        for (int x = 0; x < 300; ++x)
            if ((a.at(x, y) == kWhite) != (b.at(x, y) == kWhite)) return y * kWindowWidth + x;
    return -1;
}

struct Hands {
    ofPoint head, left, right;
    float leftConfidence = 1, rightConfidence = 1;
};

// A lower arm and its hand as a refresh leaves them: the elbow 40 pixels left of
// the hand, the limb found when both joints reach the generator's threshold.
void placeHand(ofxLimb& arm, ofxJoint& joint, const ofPoint& hand, float confidence) {
    arm.begin.set(hand.x - 40, hand.y, hand.z);
    arm.end = hand;
    arm.found = confidence >= kJointConfidenceThreshold;
    joint.position = hand;
    joint.confidence = confidence;
}

class HandPointerFrames : public ::testing::Test {
protected:
    // One window for the process, as the program has; every suite draws into it.
    static void SetUpTestSuite() {
        static ofAppGlutWindow window;
        static const bool opened = [] {
            ofSetupOpenGL(&window, kWindowWidth, kWindowHeight, OF_WINDOW);
            ofSetupGraphicDefaults();
            return true;
        }();
        (void)opened;
    }

    void SetUp() override {
        ASSERT_TRUE(screen.ok()) << "needs an X display";
        std::string error;
        const std::string oni = usertest::emptyRoomRecording(dir, 3, &error);
        ASSERT_FALSE(oni.empty()) << error;
        // The program's layout: its folder three levels below the root, data/ beside.
        std::system(("mkdir -p '" + dir.path("data/openni/config") + "'").c_str());
        usertest::recordingConfig(dir, "data/openni/config/delvo_config.xml", oni);
        sensortest::ScopedCwd bin(dir.path("apps/handpointer/bin"));
        ASSERT_TRUE(bin.ok);
        sensortest::StdoutCapture quiet;
        app.setup();
        ASSERT_TRUE(app.context.isInitialized()) << "the default configuration was used";
        ASSERT_EQ(app.user.getNumTrackedUsers(), 15);
    }

    // Slot `index` as the user generator leaves it for a user tracked from now on.
    void place(int index, const Hands& h) {
        ofxTrackedUser& slot = *app.user.getTrackedUser(index);
        slot.neck.begin = h.head;
        placeHand(slot.leftLowerArm, slot.leftHand, h.left, h.leftConfidence);
        placeHand(slot.rightLowerArm, slot.rightHand, h.right, h.rightConfidence);
        tracked.push_back(index);
    }

    // The slot's user is lost: the record keeps what it had.
    void lose(int index) { tracked.erase(std::remove(tracked.begin(), tracked.end(), index), tracked.end()); }

    // testApp's update with the placed slots tracked.
    void frame() {
        ofBackground(100, 100, 100, 255);
        app.context.update();
        app.user.update();
        for (int index : tracked) app.user.getTrackedUser(index)->isTracked = true;
        app.followTrackedUser();
    }

    ::testing::AssertionResult pointerAt(int x, int y) {
        int px = -1, py = -1;
        screen.pointer(px, py);
        if (px == x && py == y) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the pointer is at " << px << ", " << py << ", not " << x << ", " << y;
    }

    // Where the X pointer must be for a target, the platform rounding to pixels.
    static std::pair<int, int> onScreen(const CGPoint& p) {
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }

    sensortest::ScratchDir dir;
    apptest::Screen screen;
    testApp app;
    std::vector<int> tracked;
};

TEST_F(HandPointerFrames, SetUpFromTheDataFolderWithHandPointerModeOn) {
    EXPECT_TRUE(app.handPointerMode);
    EXPECT_EQ(app.trackedUserIndex, -1);
    EXPECT_TRUE(app.user.ready);
    EXPECT_TRUE(app.depth.getXnDepthGenerator().IsValid());
}

// Nobody known: no user chosen, white swatches, no circle, the pointer left alone.
TEST_F(HandPointerFrames, NobodyToFollow) {
    screen.warpPointer(1234, 777);
    app.update();
    EXPECT_EQ(app.trackedUserIndex, -1);
    EXPECT_TRUE(pointerAt(1234, 777));
    const hp::PixelImage frame = drawnFrame(app);
    for (auto [x, y] : {std::pair{300, 500}, {499, 599}, {550, 500}, {749, 599}})
        EXPECT_EQ(frame.at(x, y), kWhite) << x << ", " << y;
    EXPECT_EQ(hp::countPixels(frame, kYellow), 0);
    const hp::Box red = hp::boundingBox(frame, kRed);
    EXPECT_LE(red.right, 20) << "only the status dot is red";
    EXPECT_LT(firstTextDifference(frame, drawnText("number of tracked users: 15\n\n")), 0);
}

// Two slots with known heads: the lower one steers, both are listed, each with
// the chosen user's hands; every coordinate rounded to a whole number.
TEST_F(HandPointerFrames, TheLowerSlotSteersAndBothAreListed) {
    place(2, {ofPoint(320.4f, 100, 2000), ofPoint(200, 150.6f, 1500), ofPoint(123.6f, 300, 1400)});
    place(5, {ofPoint(500, 90, 2600), ofPoint(450, 200, 2500), ofPoint(550, 210, 2400)});
    screen.warpPointer(3, 3);
    frame();
    ASSERT_EQ(app.trackedUserIndex, 2);
    EXPECT_EQ(app.nearHand.x, 123.6f) << "the right hand, 1400 deep, is nearer";
    EXPECT_EQ(app.farHand.x, 200.0f);
    const auto [px, py] = onScreen(pointerTarget(app.nearHand, screen.width(), screen.height()));
    EXPECT_FLOAT_EQ(app.pointer.x, static_cast<float>(screen.width()) * (123.6f / 640.0f));
    EXPECT_FLOAT_EQ(app.pointer.y, static_cast<float>(screen.height()) * (300.0f / 640.0f));
    EXPECT_TRUE(pointerAt(px, py)) << px << ", " << py;

    const hp::PixelImage frame = drawnFrame(app);
    const std::string hands = "  left: 200 151 1500\n right: 124 300 1400\n\n";
    const std::string expected = "number of tracked users: 15\n\n"
                                 "2  neck: 320 100 2000\n" + hands +
                                 "5  neck: 500 90 2600\n" + hands;
    const hp::PixelImage text = drawnText(expected);
    EXPECT_LT(firstTextDifference(frame, text), 0);
    EXPECT_GE(firstTextDifference(frame, drawnText("number of tracked users: 15\n\n")), 0)
        << "the comparison sees the listed users";

    // Yellow, radius 25, on the nearer hand; red, radius 10, on the other.
    EXPECT_EQ(frame.at(124, 300), kYellow);
    EXPECT_EQ(frame.at(124 + 22, 300), kYellow);
    EXPECT_NE(frame.at(124 + 28, 300), kYellow);
    EXPECT_EQ(frame.at(200, 150), kRed);
    EXPECT_EQ(frame.at(200, 150 + 8), kRed);
    EXPECT_NE(frame.at(200, 150 + 13), kRed);
    const hp::Box yellow = hp::boundingBox(frame, kYellow);
    EXPECT_NEAR((yellow.left + yellow.right) / 2.0, 123.6, 1.5);
    EXPECT_NEAR((yellow.top + yellow.bottom) / 2.0, 300, 1.5);
}

struct DepthCase {
    float leftZ, rightZ;
    bool rightIsNear;
};

class HandPointerDepths : public HandPointerFrames, public ::testing::WithParamInterface<DepthCase> {};

// The nearer hand wears the yellow circle and steers; equal depths count the right hand near.
TEST_P(HandPointerDepths, TheNearerHandSteers) {
    const DepthCase& c = GetParam();
    const ofPoint left(160, 200, c.leftZ), right(480, 260, c.rightZ);
    place(0, {ofPoint(320, 80, 2000), left, right});
    frame();
    const ofPoint& expectedNear = c.rightIsNear ? right : left;
    const ofPoint& expectedFar = c.rightIsNear ? left : right;
    EXPECT_EQ(app.nearHand.x, expectedNear.x);
    EXPECT_EQ(app.farHand.x, expectedFar.x);
    const auto [px, py] = onScreen(pointerTarget(expectedNear, screen.width(), screen.height()));
    EXPECT_TRUE(pointerAt(px, py)) << px << ", " << py;
    const hp::PixelImage frame = drawnFrame(app);
    EXPECT_EQ(frame.at(static_cast<int>(expectedNear.x) + 20, static_cast<int>(expectedNear.y)), kYellow);
    EXPECT_EQ(frame.at(static_cast<int>(expectedFar.x), static_cast<int>(expectedFar.y)), kRed);
    EXPECT_NE(frame.at(static_cast<int>(expectedFar.x) + 20, static_cast<int>(expectedFar.y)), kYellow);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandPointerDepths,
                         ::testing::Values(DepthCase{1500, 1400, true}, DepthCase{1500, 1500, true},
                                           DepthCase{1400, 1500, false}));

// The swatches show the depth view's colours under the hands as the previous
// frame coloured it.
TEST_F(HandPointerFrames, SwatchesShowTheDepthColourUnderEachHand) {
    place(0, {ofPoint(320, 80, 2000), ofPoint(100, 400, 1500), ofPoint(600, 420, 1400)});
    frame();
    drawnFrame(app);  // colours the depth view
    frame();
    const hp::PixelImage frame = drawnFrame(app);
    const hp::Pixel wall = frame.at(630, 20);  // the empty room: one depth, one colour
    EXPECT_NE(wall, kWhite);
    EXPECT_NE(wall, kGrey);
    EXPECT_EQ(pixelOf(app.leftColor), wall);
    EXPECT_EQ(pixelOf(app.rightColor), wall);
    for (auto [x, y] : {std::pair{300, 500}, {499, 599}, {550, 500}, {749, 599}})
        EXPECT_EQ(frame.at(x, y), wall) << x << ", " << y;
    EXPECT_EQ(frame.at(299, 550), kGrey);
    EXPECT_EQ(frame.at(750, 550), kGrey);
    EXPECT_EQ(frame.at(400, 600), kGrey);
}

// Space toggles the mode: off, the hands and circles still follow and the pointer
// stays put; on again, it moves. Other keys change nothing.
TEST_F(HandPointerFrames, SpaceTogglesMovingThePointer) {
    place(0, {ofPoint(320, 80, 2000), ofPoint(100, 200, 1500), ofPoint(400, 240, 1400)});
    const auto [px, py] = onScreen(pointerTarget(ofPoint(400, 240, 1400), screen.width(), screen.height()));
    for (int key : {int{'a'}, 27, 0x100 | 32, int{'x'}}) app.keyPressed(key);
    ASSERT_TRUE(app.handPointerMode);
    app.keyPressed(' ');
    ASSERT_FALSE(app.handPointerMode);

    screen.warpPointer(1300, 850);
    frame();
    EXPECT_TRUE(pointerAt(1300, 850)) << "mode off";
    EXPECT_EQ(app.trackedUserIndex, 0);
    EXPECT_EQ(app.nearHand.x, 400.0f);
    EXPECT_EQ(drawnFrame(app).at(400, 240), kYellow);

    app.keyPressed(' ');
    frame();
    EXPECT_TRUE(pointerAt(px, py)) << "mode on again";
    app.keyPressed(' ');
    screen.warpPointer(1300, 850);
    frame();
    EXPECT_TRUE(pointerAt(1300, 850)) << "off after the second press";
}

// A user who steered and is then lost steers no more, though the slot keeps its
// head: the pointer is left where the user's own mouse puts it, the hands, colours
// and pointer keep their last values, and neither circles, skeleton nor overlay
// lines are drawn for that slot. A lower slot tracked later steers again.
TEST_F(HandPointerFrames, ALostUserNeitherSteersNorShows) {
    place(3, {ofPoint(320, 80, 2000), ofPoint(100, 200, 1500), ofPoint(400, 240, 1400)});
    frame();
    const auto [px, py] = onScreen(app.pointer);
    ASSERT_TRUE(pointerAt(px, py));
    ASSERT_GE(firstTextDifference(drawnFrame(app), drawnText("number of tracked users: 15\n\n")), 0);

    lose(3);
    const CGPoint lastPointer = app.pointer;
    const ofColor lastColor = app.leftColor;
    for (int i = 0; i < 3; ++i) {
        screen.warpPointer(700 + i, 600);
        frame();
        EXPECT_EQ(app.trackedUserIndex, -1);
        EXPECT_TRUE(pointerAt(700 + i, 600)) << "frame " << i;
    }
    EXPECT_EQ(app.pointer.x, lastPointer.x);
    EXPECT_EQ(app.pointer.y, lastPointer.y);
    EXPECT_EQ(app.nearHand.x, 400.0f);
    EXPECT_EQ(app.leftColor.r, lastColor.r);
    const hp::PixelImage lost = drawnFrame(app);
    EXPECT_EQ(hp::countPixels(lost, kYellow), 0);
    EXPECT_LE(hp::boundingBox(lost, kRed).right, 20) << "only the status dot is red: no circle, no skeleton";
    EXPECT_LT(firstTextDifference(lost, drawnText("number of tracked users: 15\n\n")), 0) << "nobody listed";

    place(1, {ofPoint(300, 90, 2100), ofPoint(150, 220, 1600), ofPoint(420, 260, 1450)});
    frame();
    EXPECT_EQ(app.trackedUserIndex, 1);
    const auto [qx, qy] = onScreen(pointerTarget(ofPoint(420, 260, 1450), screen.width(), screen.height()));
    EXPECT_TRUE(pointerAt(qx, qy));
}

struct LocatedCase {
    const char* name;
    ofPoint left, right;
    float leftConfidence, rightConfidence;
    int steering;  // 0 left, 1 right, -1 neither: the pointer is left alone
};

void PrintTo(const LocatedCase& c, std::ostream* os) { *os << c.name; }

class HandPointerLocated : public HandPointerFrames, public ::testing::WithParamInterface<LocatedCase> {};

// Only a hand located with a confidence of 0.5 or more steers and wears a circle;
// one hand unlocated, at the origin where the tracker puts it, leaves the other to steer.
TEST_P(HandPointerLocated, OnlyALocatedHandSteers) {
    const LocatedCase& c = GetParam();
    place(0, {ofPoint(320, 80, 2000), c.left, c.right, c.leftConfidence, c.rightConfidence});
    screen.warpPointer(1300, 850);
    frame();
    ASSERT_EQ(app.trackedUserIndex, 0);
    const hp::PixelImage shown = drawnFrame(app);
    if (c.steering < 0) {
        EXPECT_TRUE(pointerAt(1300, 850));
        EXPECT_EQ(hp::countPixels(shown, kYellow), 0);
        return;
    }
    const ofPoint& steering = c.steering == 0 ? c.left : c.right;
    const ofPoint& other = c.steering == 0 ? c.right : c.left;
    const auto [px, py] = onScreen(pointerTarget(steering, screen.width(), screen.height()));
    EXPECT_TRUE(pointerAt(px, py)) << px << ", " << py;
    EXPECT_EQ(shown.at(static_cast<int>(steering.x) + 20, static_cast<int>(steering.y)), kYellow);
    const bool otherLocated = (c.steering == 0 ? c.rightConfidence : c.leftConfidence) >= 0.5f;
    if (!isKnownPoint(other)) return;  // beside the status dot
    EXPECT_EQ(shown.at(static_cast<int>(other.x) + 7, static_cast<int>(other.y)) == kRed, otherLocated)
        << "the red circle only on a located far hand";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandPointerLocated,
    ::testing::Values(LocatedCase{"left_never_located", ofPoint(), ofPoint(400, 240, 1400), 0, 1, 1},
                      LocatedCase{"right_never_located", ofPoint(160, 200, 1500), ofPoint(), 1, 0, 0},
                      LocatedCase{"right_found_but_unsure", ofPoint(160, 200, 1500), ofPoint(480, 260, 1400), 1,
                                  0.49f, 0},
                      LocatedCase{"right_just_sure", ofPoint(160, 200, 1500), ofPoint(480, 260, 1400), 1, 0.5f, 1},
                      LocatedCase{"both_located", ofPoint(160, 200, 1300), ofPoint(480, 260, 1400), 1, 1, 0},
                      LocatedCase{"neither_located", ofPoint(160, 200, 1500), ofPoint(480, 260, 1400), 0.4f,
                                  0.2f, -1}),
    [](const ::testing::TestParamInfo<LocatedCase>& info) { return std::string(info.param.name); });

}  // namespace
