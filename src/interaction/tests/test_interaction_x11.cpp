// The interaction mode's X11 side on a private Xvfb: the primary monitor as
// XRandR tells it, and the left button through XTest as a client sees it.
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>

#include <string>
#include <vector>

#include "ButtonRecorder.h"
#include "MonitorLayout.h"
#include "DesktopButtons.h"
#include "DesktopMonitor.h"
#include "DesktopPointer.h"

namespace {

// Checks the desktop's monitor query and left button against a live X server. The monitor cases
// lay out monitors through MonitorLayout and compare the rectangle that desktopPrimaryMonitor
// reports; the button test moves the pointer, presses, moves again, releases, and reads what a
// ButtonRecorder saw. Both helpers are asked ok() first, and a test ends there when it has no
// display.
struct MonitorCase {
    const char* name;
    struct Made {
        const char* name;
        int x, y, width, height;
        bool primary;
    };
    // An empty list adds no monitor, so the query has to answer with the whole screen.
    std::vector<Made> monitors;
    ScreenRect expected;
};

class PrimaryMonitor : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PrimaryMonitor, IsTheTarget) {
    const MonitorCase& c = GetParam();
    interactiontest::MonitorLayout layout;
    ASSERT_TRUE(layout.ok()) << "needs an X display";
    // The two-monitor cases share order and geometry and differ only in the primary flag, so code
    // that just took the first monitor would fail right_one_primary.
    for (const MonitorCase::Made& m : c.monitors) layout.add(m.name, m.x, m.y, m.width, m.height, m.primary);
    ScreenRect rect;
    ASSERT_TRUE(desktopPrimaryMonitor(rect));
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
}

// The private Xvfb is one 1440x900 screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryMonitor,
    ::testing::Values(MonitorCase{"one_screen", {}, {0, 0, 1440, 900}},
                      MonitorCase{"right_one_primary",
                                  {{"HP-LEFT", 0, 0, 640, 900, false}, {"HP-RIGHT", 640, 100, 800, 600, true}},
                                  {640, 100, 800, 600}},
                      MonitorCase{"left_one_primary",
                                  {{"HP-LEFT", 0, 0, 640, 900, true}, {"HP-RIGHT", 640, 100, 800, 600, false}},
                                  {0, 0, 640, 900}}),
    [](const ::testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

TEST(DesktopButtons, PressAndReleaseLandWhereThePointerIs) {
    // The recorder has to exist before the first button call to see the press.
    interactiontest::ButtonRecorder recorder;
    ASSERT_TRUE(recorder.ok()) << "needs an X display";
    DesktopPointerConnection pointer;  // the application owns one; here the test does
    ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(300, 200)), kCGErrorSuccess);
    ASSERT_TRUE(setDesktopLeftButton(true));
    // The pointer moves while the button is held, so press and release must report different
    // places; a position remembered from the press would show up in the second event.
    ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(700, 450)), kCGErrorSuccess);
    ASSERT_TRUE(setDesktopLeftButton(false));
    const std::vector<interactiontest::ButtonEvent>& events = recorder.events();
    // Exactly two events: the pointer moves must not be recorded as buttons. It is an ASSERT
    // because the lines below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].press);
    // X numbers the left button 1.
    EXPECT_EQ(events[0].button, 1u);
    EXPECT_EQ(events[0].x, 300);
    EXPECT_EQ(events[0].y, 200);
    EXPECT_FALSE(events[1].press);
    EXPECT_EQ(events[1].button, 1u);
    EXPECT_EQ(events[1].x, 700);
    EXPECT_EQ(events[1].y, 450);
}

}  // namespace
