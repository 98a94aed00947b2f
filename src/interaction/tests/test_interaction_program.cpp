// The program with --interact end to end on Xvfb, on recordings of the interaction
// scenes: a test client grabs the pointer and records the button events and the
// pointer's moves. The same recording played in this process through the same
// sensor classes and steering says where every press must land; the scene's
// script says what the presses are.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <string>
#include <vector>

#include "ButtonRecorder.h"
#include "DesktopMonitor.h"
#include "InteractionReplay.h"
#include "MonitorLayout.h"
#include "XInput.h"
#include "program_run.h"

namespace {

using interactiontest::ButtonEvent;

struct ProgramCase {
    const char* scene;
    int clicks;         // scripted clicks (press and release in one place)
    int drags;          // scripted drags
    bool reachesEdges;  // the pointer touches all four edges of the monitor
};

// What the program must do: the in-process replay's button events, in root pixels.
std::vector<ButtonEvent> expectedEvents(const std::string& scene, const ScreenRect& monitor) {
    std::vector<interactiontest::ReplayFrame> frames;
    std::string error;
    EXPECT_TRUE(interactiontest::replay(interactiontest::scenePath(scene, ".oni"),
                                        interactiontest::scenePath(scene, ".truth"), InteractionSettings(), monitor,
                                        frames, error))
        << error;
    std::vector<ButtonEvent> events;
    for (const interactiontest::ReplayFrame& f : frames) {
        const int x = static_cast<int>(std::lround(f.out.pointer.x)), y = static_cast<int>(std::lround(f.out.pointer.y));
        if (f.out.buttonDown) events.push_back(ButtonEvent{true, 1, x, y});
        if (f.out.buttonUp) events.push_back(ButtonEvent{false, 1, x, y});
    }
    return events;
}

// Plays the recording (with --interact unless told otherwise) until it has ended
// and quits with escape; the recorder holds what happened.
void runProgram(const std::string& scene, interactiontest::ButtonRecorder& recorder,
                const std::vector<std::string>& args = {"--interact"}) {
    apptest::Screen screen;
    apptest::ProgramRun run(HP_PROGRAM, interactiontest::scenePath(scene, ".oni"));
    ASSERT_TRUE(run.start(args));
    ASSERT_TRUE(run.waitForOutput("Create user generator status: OK\n", 60)) << run.output();
    // The end of the recording, then a moment for the last events to arrive.
    ASSERT_TRUE(run.waitForOutput("the recording stays on its last frame", 180)) << run.output();
    usleep(500 * 1000);
    recorder.events();
    int wx = 0, wy = 0;
    const Window window = screen.findWindow(1024, 768, wx, wy);
    ASSERT_NE(window, 0u);
    screen.focus(window);
    ASSERT_TRUE(hp::fakeKeyTap(XK_Escape));
    EXPECT_EQ(run.waitForExit(20), 0) << run.output();
    EXPECT_NE(run.output().find("Succesfully tracked user"), std::string::npos) << run.output();
}

class InteractionProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(InteractionProgram, ClicksWhereThePushesAre) {
    const ProgramCase& c = GetParam();
    ScreenRect monitor;
    ASSERT_TRUE(desktopPrimaryMonitor(monitor)) << "needs an X display";
    const std::vector<ButtonEvent> expected = expectedEvents(c.scene, monitor);

    interactiontest::ButtonRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    runProgram(c.scene, recorder);
    const std::vector<ButtonEvent> events = recorder.events();

    // The program's buttons are the steering's, where the steering put them.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].press, expected[i].press) << i;
        EXPECT_EQ(events[i].button, 1u) << i;
        EXPECT_NEAR(events[i].x, expected[i].x, 1) << i;
        EXPECT_NEAR(events[i].y, expected[i].y, 1) << i;
    }
    // The scripted presses: a click comes up where it went down, a drag moves.
    int clicks = 0, drags = 0;
    for (size_t i = 0; i + 1 < events.size(); i += 2) {
        ASSERT_TRUE(events[i].press && !events[i + 1].press) << "presses and releases alternate";
        const double moved = std::hypot(events[i + 1].x - events[i].x, events[i + 1].y - events[i].y);
        clicks += moved <= 2;
        drags += moved > 2;
    }
    EXPECT_EQ(events.size() % 2, 0u) << "every press released";
    EXPECT_EQ(expected.size(), 2u * (c.clicks + c.drags)) << "the scene's presses, and nothing else";
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(drags, c.drags);
    if (c.reachesEdges) {
        EXPECT_EQ(recorder.leftmost(), monitor.x);
        EXPECT_EQ(recorder.rightmost(), monitor.x + monitor.width - 1);
        EXPECT_EQ(recorder.topmost(), monitor.y);
        EXPECT_EQ(recorder.bottommost(), monitor.y + monitor.height - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, InteractionProgram,
                         ::testing::Values(ProgramCase{"interact_press_standing", 2, 0, false},
                                           ProgramCase{"interact_corners", 0, 0, true},
                                           ProgramCase{"interact_walk", 0, 0, false}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.scene); });

struct MonitorModeCase {
    const char* name;
    std::vector<std::string> args;
    bool reachesEdges;
};

class PrimaryMonitorProgram : public ::testing::TestWithParam<MonitorModeCase> {};

// Two monitors side by side, the right one primary and smaller: in either mode the
// pointer stays on the primary monitor, and the interaction mode reaches its edges.
TEST_P(PrimaryMonitorProgram, SteersOnThePrimaryMonitorOnly) {
    const MonitorModeCase& c = GetParam();
    interactiontest::MonitorLayout layout;
    ASSERT_TRUE(layout.ok()) << "needs an X display";
    layout.add("HP-LEFT", 0, 0, 640, 900, false);
    layout.add("HP-RIGHT", 640, 100, 800, 600, true);
    interactiontest::ButtonRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    runProgram("interact_corners", recorder, c.args);
    recorder.events();
    ASSERT_GT(recorder.moves(), 0);
    EXPECT_GE(recorder.leftmost(), 640);
    EXPECT_LE(recorder.rightmost(), 1439);
    EXPECT_GE(recorder.topmost(), 100);
    EXPECT_LE(recorder.bottommost(), 699);
    if (c.reachesEdges) {
        EXPECT_EQ(recorder.leftmost(), 640);
        EXPECT_EQ(recorder.rightmost(), 1439);
        EXPECT_EQ(recorder.topmost(), 100);
        EXPECT_EQ(recorder.bottommost(), 699);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PrimaryMonitorProgram,
                         ::testing::Values(MonitorModeCase{"specified", {}, false},
                                           MonitorModeCase{"interact", {"--interact"}, true}),
                         [](const ::testing::TestParamInfo<MonitorModeCase>& info) { return std::string(info.param.name); });

TEST(InteractionProgram, RefusesABadSettingWithAClearMessage) {
    apptest::ProgramRun run(HP_PROGRAM, interactiontest::scenePath("interact_walk", ".oni"));
    ASSERT_TRUE(run.start({"--interact", "--press-distance=2"}));
    EXPECT_EQ(run.waitForExit(20), 2);
    EXPECT_NE(run.output().find("handpointer: option '--press-distance=2' is out of range: --press-distance takes 0.03 "
                                "to 0.3 m"),
              std::string::npos)
        << run.output();
}

}  // namespace
