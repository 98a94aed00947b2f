// The real program end to end on a generated recording: its console lines, the
// system pointer following the nearer hand, the space bar, what the window
// shows, and escape. The expected hands come from the same sensor classes run
// in this process over the same recording, and from the scene's ground truth.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <string>

#include "DelvoContext.h"
#include "GlutTestWindow.h"
#include "HandPointer.h"
#include "XInput.h"
#include "ofxDepthGenerator.h"
#include "ofxImageGenerator.h"
#include "ofxUserGenerator.h"
#include "program_run.h"
#include "test_user_support.h"

namespace {

const char* kScene = "hand_pointer";
const hp::Pixel kYellow = {255, 255, 0, 255};
using usertest::kRed;
const hp::Pixel kWhite = {255, 255, 255, 255};
const hp::Pixel kGrey = {100, 100, 100, 255};

// What the program sees on the last frame of the recording.
struct LastFrame {
    bool tracked = false;  // and a hand located to steer with
    ofPoint leftHand, rightHand, nearHand, farHand;
    ofColor leftColor, rightColor;
    int frameId = 0;
};

LastFrame playToTheEnd(const std::string& config, int lastFrame) {
    LastFrame f;
    DelvoContext context;
    ofxDepthGenerator depth;
    ofxImageGenerator image;
    ofxUserGenerator user;
    sensortest::StdoutCapture quiet;
    context.setupUsingXMLFile(config);
    depth.setup(&context);
    image.setup(&context);
    user.setup(&context, &depth);
    f.frameId = usertest::playUntil(context, depth, user, lastFrame);
    depth.generateTexture();
    const int index = chooseTrackedUser(user);
    if (index < 0) return f;
    const ofxTrackedUser& tracked = *user.getTrackedUser(index);
    f.leftHand = tracked.leftHand.position;
    f.rightHand = tracked.rightHand.position;
    f.tracked = chooseHands(f.leftHand, isHandLocated(tracked.leftHand), f.rightHand,
                            isHandLocated(tracked.rightHand), f.nearHand, f.farHand)
                    .nearHand;
    sampleSwatchColor(depth, f.leftHand, f.leftColor);
    sampleSwatchColor(depth, f.rightHand, f.rightColor);
    return f;
}

hp::Pixel pixelOf(const ofColor& c) {
    return {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
}

bool pointerAt(apptest::Screen& screen, int x, int y, int tolerance = 1) {
    int px = -1, py = -1;
    screen.pointer(px, py);
    return std::abs(px - x) <= tolerance && std::abs(py - y) <= tolerance;
}

TEST(HandPointerProgram, SteersThePointerWithTheNearerHand) {
    apptest::Screen screen;
    ASSERT_TRUE(screen.ok()) << "needs an X display";
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth(kScene, &truth));
    const int lastFrame = usertest::lastFrameId(truth);
    const std::string oni = usertest::scenePath(kScene, ".oni");

    apptest::ProgramRun run(HP_PROGRAM, oni);
    // The same recording through the same classes, in this process; drawing the
    // depth view needs a GL context of its own.
    hp::openGlutTestWindow(64, 64, 1300, 800);
    const LastFrame expected = playToTheEnd(run.configPath(), lastFrame);
    ASSERT_TRUE(expected.tracked);
    ASSERT_EQ(expected.frameId, lastFrame);
    const CGPoint target = pointerTarget(expected.nearHand, screen.width(), screen.height());
    const int targetX = static_cast<int>(std::lround(target.x));
    const int targetY = static_cast<int>(std::lround(target.y));

    // The scene ends with the right hand held in front of the chest.
    const scenes::PersonTruth* person = usertest::truthPerson(truth.back(), 1);
    ASSERT_NE(person, nullptr);
    const scenes::Vec3& trueRight = person->joints[scenes::kRightHand].projective;
    const scenes::Vec3& trueLeft = person->joints[scenes::kLeftHand].projective;
    ASSERT_LT(trueRight.z + 150, trueLeft.z);
    EXPECT_EQ(expected.nearHand.x, expected.rightHand.x) << "the tracked right hand is the nearer one";
    EXPECT_LT(usertest::distance2d(expected.nearHand.x, expected.nearHand.y, trueRight.x, trueRight.y), 100.0f)
        << "tracking error of the nearer hand, in depth-image pixels";

    screen.warpPointer(3, 3);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("Succesfully tracked user: 1\n", 60)) << run.output();
    // At the end of the recording every frame repeats the last one: the pointer
    // rests on the target from then on.
    auto restingSince = std::chrono::steady_clock::now();
    const auto resting = [&] {
        if (!pointerAt(screen, targetX, targetY)) restingSince = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - restingSince > std::chrono::seconds(1);
    };
    ASSERT_TRUE(apptest::ProgramRun::waitUntil(90, resting))
        << "pointer never rested on " << targetX << ", " << targetY << "\n" << run.output();

    int wx = -1, wy = -1;
    const Window window = screen.findWindow(1024, 768, wx, wy);
    ASSERT_NE(window, 0u);
    const hp::PixelImage shot = screen.grab(wx, wy, 1024, 768);
    ASSERT_EQ(shot.width, 1024);
    hp::writePpm(shot, std::string(::testing::TempDir()) + "/handpointer_program.ppm");

    // Yellow on the nearer hand, radius 25; red on the farther, radius 10.
    const int nx = static_cast<int>(expected.nearHand.x), ny = static_cast<int>(expected.nearHand.y);
    const int fx = static_cast<int>(expected.farHand.x), fy = static_cast<int>(expected.farHand.y);
    for (auto [dx, dy] : {std::pair{0, 0}, {20, 0}, {-20, 0}, {0, 20}, {0, -20}})
        EXPECT_EQ(shot.at(nx + dx, ny + dy), kYellow) << dx << ", " << dy;
    EXPECT_NE(shot.at(nx + 30, ny), kYellow);
    for (auto [dx, dy] : {std::pair{0, 0}, {7, 0}, {-7, 0}, {0, 7}, {0, -7}})
        EXPECT_EQ(shot.at(fx + dx, fy + dy), kRed) << dx << ", " << dy;

    // The swatches show the depth colours under the hands.
    for (auto [x, y] : {std::pair{300, 500}, {499, 599}, {400, 550}})
        EXPECT_EQ(shot.at(x, y), pixelOf(expected.leftColor)) << x << ", " << y;
    for (auto [x, y] : {std::pair{550, 500}, {749, 599}, {650, 550}})
        EXPECT_EQ(shot.at(x, y), pixelOf(expected.rightColor)) << x << ", " << y;
    EXPECT_EQ(shot.at(299, 550), kGrey);
    EXPECT_EQ(shot.at(750, 550), kGrey);
    EXPECT_EQ(shot.at(400, 600), kGrey);

    // The overlay: white text from (10, 500) down, four lines and more.
    int textRows = 0;
    for (int y = 480; y < 768; ++y) {
        bool white = false;
        for (int x = 0; x < 300 && !white; ++x) white = shot.at(x, y) == kWhite;
        textRows += white;
        if (white) {
            for (int x = 0; x < 10; ++x) EXPECT_NE(shot.at(x, y), kWhite) << "text starts at x 10";
        }
    }
    EXPECT_GT(textRows, 4 * 9);

    // Space stops the pointer: it stays where it is put; a second press restarts it.
    screen.focus(window);
    ASSERT_TRUE(hp::fakeKeyTap(XK_space));
    const auto staysPut = [&] {
        screen.warpPointer(1300, 850);
        usleep(800 * 1000);
        return pointerAt(screen, 1300, 850, 0);
    };
    EXPECT_TRUE(apptest::ProgramRun::waitUntil(10, staysPut)) << "hand-pointer mode is off";
    ASSERT_TRUE(hp::fakeKeyTap(XK_space));
    EXPECT_TRUE(apptest::ProgramRun::waitUntil(5, [&] { return pointerAt(screen, targetX, targetY); }))
        << "hand-pointer mode is on again";

    ASSERT_TRUE(hp::fakeKeyTap(XK_Escape));
    EXPECT_EQ(run.waitForExit(20), 0);
    const std::string out = run.output();
    EXPECT_TRUE(usertest::inOrder(out, {"Using file:" + run.configPath() + "\n", "Find depth generator status: OK\n",
                              "Find user generator status: No match found\n",
                              "The configuration declares no user node: one is created\n",
                              "Create user generator status: OK\n",
                              "New User 1\n", "Calibration started for user 1\n",
                              "+++++++++++++++++++++++ Succesfully tracked user: 1\n"}));
    const std::string ending = "Shutdown\n";
    ASSERT_GE(out.size(), ending.size());
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending) << out;
}

// A user who steered and walked out of view is lost: from then on the pointer is
// the user's own again, and the window shows no skeleton, circle or overlay line.
TEST(HandPointerProgram, ALostUserLetsGoOfThePointer) {
    apptest::Screen screen;
    ASSERT_TRUE(screen.ok()) << "needs an X display";
    apptest::ProgramRun run(HP_PROGRAM, usertest::scenePath("steers_then_leaves", ".oni"));
    screen.warpPointer(700, 500);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("Succesfully tracked user: 1\n", 60)) << run.output();
    ASSERT_TRUE(apptest::ProgramRun::waitUntil(60, [&] { return !pointerAt(screen, 700, 500, 0); }))
        << "the hand steered\n" << run.output();
    ASSERT_TRUE(run.waitForOutput("Lost user 1\n", 60)) << run.output();

    // The recording has ended by now and repeats its last, empty frame.
    for (auto [x, y] : {std::pair{1234, 777}, {40, 860}}) {
        screen.warpPointer(x, y);
        usleep(1000 * 1000);
        EXPECT_TRUE(pointerAt(screen, x, y, 0)) << x << ", " << y;
    }
    int wx = -1, wy = -1;
    ASSERT_NE(screen.findWindow(1024, 768, wx, wy), 0u);
    const hp::PixelImage shot = screen.grab(wx, wy, 1024, 768);
    EXPECT_EQ(hp::countPixels(shot, kYellow), 0);
    EXPECT_LE(hp::boundingBox(shot, kRed).right, 20) << "only the status dot is red";
    // The overlay's first line ends at y 502: no user is listed below it.
    for (int y = 504; y < 768; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_NE(shot.at(x, y), kWhite) << x << ", " << y;
    EXPECT_TRUE(run.running());
}

// Ctrl+C, kill and a closed terminal end the program as escape does: the exit
// sequence runs and the sensor is released ("Shutdown" last), status 0.
TEST(HandPointerProgram, EndsCleanlyOnStopSignals) {
    apptest::Screen screen;
    ASSERT_TRUE(screen.ok()) << "needs an X display";
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        apptest::ProgramRun run(HP_PROGRAM, usertest::scenePath("empty_room", ".oni"), "1");
        ASSERT_TRUE(run.start());
        int wx = -1, wy = -1;
        ASSERT_TRUE(apptest::ProgramRun::waitUntil(30, [&] { return screen.findWindow(1024, 768, wx, wy) != 0; }))
            << run.output();
        run.signal(number);
        EXPECT_EQ(run.waitForExit(20), 0) << "signal " << number;
        const std::string out = run.output();
        ASSERT_GE(out.size(), 9u) << out;
        EXPECT_EQ(out.substr(out.size() - 9), "Shutdown\n") << "signal " << number << "\n" << out;
        // The next run must not take this run's window, which the X server
        // removes only once it has seen the connection close.
        EXPECT_TRUE(apptest::ProgramRun::waitUntil(20, [&] { return screen.findWindow(1024, 768, wx, wy) == 0; }))
            << "the window outlives its program";
    }
}

struct IdleCase {
    const char* name;
    const char* scene;  // a recording of nobody, or one that does not exist
    int slots;          // the number the overlay shows
    bool swatches;      // drawn (opaque white until a user is chosen)
};

class HandPointerIdle : public ::testing::TestWithParam<IdleCase> {};

// Without anybody to follow the program runs on: the overlay counts the slots,
// no circle is drawn and the pointer stays where it is.
TEST_P(HandPointerIdle, LeavesThePointerAlone) {
    const IdleCase& c = GetParam();
    apptest::Screen screen;
    ASSERT_TRUE(screen.ok()) << "needs an X display";
    apptest::ProgramRun run(HP_PROGRAM, usertest::scenePath(c.scene, ".oni"), "1");
    screen.warpPointer(1234, 777);
    ASSERT_TRUE(run.start());
    int wx = -1, wy = -1;
    Window window = 0;
    const auto windowShown = [&] { return (window = screen.findWindow(1024, 768, wx, wy)) != 0; };
    ASSERT_TRUE(apptest::ProgramRun::waitUntil(30, windowShown)) << run.output();
    // The window is mapped before its first frame is drawn: wait for the overlay's first line.
    const auto overlayDrawn = [&] { return hp::countPixels(screen.grab(wx, wy + 480, 300, 23), kWhite) > 0; };
    ASSERT_TRUE(apptest::ProgramRun::waitUntil(30, overlayDrawn)) << run.output();
    usleep(1500 * 1000);
    EXPECT_TRUE(pointerAt(screen, 1234, 777, 0));
    const hp::PixelImage shot = screen.grab(wx, wy, 1024, 768);
    EXPECT_EQ(hp::countPixels(shot, kYellow), 0);
    const hp::Pixel swatch = c.swatches ? kWhite : kGrey;
    for (auto [x, y] : {std::pair{300, 500}, {499, 599}, {550, 500}, {749, 599}})
        EXPECT_EQ(shot.at(x, y), swatch) << x << ", " << y;
    // "number of tracked users: " is 25 glyphs from x 10; the count follows.
    int digitsWidth = 0;
    for (int x = 10 + 25 * 8; x < 10 + 28 * 8; ++x) {
        bool white = false;
        for (int y = 487; y < 503 && !white; ++y) white = shot.at(x, y) == kWhite;
        digitsWidth = white ? x - (10 + 25 * 8) + 1 : digitsWidth;
    }
    EXPECT_EQ((digitsWidth + 7) / 8, c.slots >= 10 ? 2 : 1) << "digits of the slot count";

    screen.focus(window);
    ASSERT_TRUE(hp::fakeKeyTap(XK_Escape));
    EXPECT_EQ(run.waitForExit(20), 0);
    const std::string out = run.output();
    EXPECT_EQ(out.substr(out.size() - 9), "Shutdown\n") << out;
    EXPECT_EQ(out.find("New User"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, HandPointerIdle,
                         ::testing::Values(IdleCase{"nobody_in_view", "empty_room", 15, true},
                                           IdleCase{"sensor_missing", "no_such_recording", 0, false}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

}  // namespace
