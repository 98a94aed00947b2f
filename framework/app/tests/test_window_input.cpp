#include "trace_app.h"

#include "XInput.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using Lines = std::vector<std::string>;

// True when expected occurs in lines in this order, each entry directly
// followed by the next (other lines may come before and after).
::testing::AssertionResult containsRun(const Lines& lines, const Lines& expected) {
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    if (at != lines.end()) {
        return ::testing::AssertionSuccess();
    }
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return ::testing::AssertionFailure() << "missing the run starting with \"" << expected.front() << "\" in:\n" << all;
}

// Screen position of a point of the main window.
void movePointerInMainWindow(int x, int y) {
    int originX = 0, originY = 0;
    hp::currentWindowOrigin(originX, originY);
    hp::fakePointerMove(originX + x, originY + y);
}

struct KeyCase {
    unsigned long key;
    int code;
};

const KeyCase keyCases[] = {
    {XK_F1, 257},   {XK_F12, 268},      {XK_Left, 356},  {XK_Up, 357},  {XK_Right, 358},
    {XK_Down, 359}, {XK_Page_Up, 360},  {XK_Page_Down, 361}, {XK_Home, 362}, {XK_End, 363},
    {XK_Insert, 364}, {XK_a, 'a'},      {XK_space, ' '}, {XK_Return, 13},
};

// A listener behind the trace that spoils the record it is given.
struct KeyScrambler {
    void scramble(const void*, ofKeyEventArgs& args) { args.key = -1; }
};

int typeKeysThenEscape() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    static KeyScrambler scrambler;
    ofEvents.keyPressed += Poco::delegate(&scrambler, &KeyScrambler::scramble);
    ofEvents.keyReleased += Poco::delegate(&scrambler, &KeyScrambler::scramble);
    auto* app = new TraceApp([](int frame) {
        if (frame == 2) {
            hp::focusCurrentWindow();
            for (const KeyCase& c : keyCases) {
                hp::fakeKeyTap(c.key);
            }
        }
        if (frame == 30) {
            hp::fakeKeyTap(XK_Escape);
        }
    });
    ofRunApp(app);
    return 99;
}

// The application and the trace see every code although a later listener
// spoils each record, and escape still ends the run: the window acts on the
// key it was given, not on what listeners left in the record.
TEST(WindowInput, RealKeysArriveWithTheirCodesOnPressAndRelease) {
    const hp::ChildResult run = runProgram(typeKeysThenEscape);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    const Lines keys = linesStartingWith(run.out, {"app key", "event key"});
    for (const KeyCase& c : keyCases) {
        const std::string code = std::to_string(c.code);
        EXPECT_TRUE(containsRun(keys, {"app keyPressed " + code, "event keyPressed " + code, "app keyReleased " + code,
                                       "event keyReleased " + code}));
    }
    const Lines lines = linesStartingWith(run.out, {"app ", "event "});
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
              (Lines{"app keyPressed 27", "event keyPressed 27", "app exit", "event exit", "app destroyed"}))
        << run.out;
}

int moveAndClick() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    auto* app = new TraceApp([](int frame) {
        switch (frame) {
        case 0:
            // Before the first frame is drawn, mouse input changes nothing.
            mouse_cb_0(2, GLUT_DOWN, 5, 6);
            mouse_cb_0(2, GLUT_UP, 5, 6);
            motion_cb_0(7, 8);
            passive_motion_cb_0(9, 10);
            printf("before the first frame %d %d %d\n", OFSAptr->mouseX, OFSAptr->mouseY, windows[0]->lastButton);
            break;
        case 2: movePointerInMainWindow(30, 30); break;
        case 4: puts("mark"); movePointerInMainWindow(50, 60); break;
        case 6: hp::fakeButton(3, true); break;
        case 8: movePointerInMainWindow(70, 80); break;
        case 10: hp::fakeButton(3, false); break;
        case 12: movePointerInMainWindow(90, 100); break;
        case 40:
            printf("at the end %d %d %d\n", OFSAptr->mouseX, OFSAptr->mouseY, windows[0]->lastButton);
            pressEscape();
            break;
        }
    });
    ofRunApp(app);
    return 99;
}

// A run long enough for the frame count to pass INT_MAX (two years at 30 frames a
// second), set there directly: frames go on, the count reads INT_MAX, mouse input
// still arrives.
int clickPastTheLargestFrameCount() {
    setUpMainWindow(320, 240);
    auto* app = new TraceApp([](int frame) {
        static int passes = 0;
        if (frame == 2) windows[0]->frameCount = INT_MAX - 1;
        if (frame < INT_MAX - 1 || ++passes < 4) return;
        printf("frame number %d, count above INT_MAX %d\n", frame, windows[0]->frameCount > INT_MAX ? 1 : 0);
        mouse_cb_0(0, GLUT_DOWN, 11, 12);
        mouse_cb_0(0, GLUT_UP, 11, 12);
        pressEscape();
    });
    ofRunApp(app);
    return 99;
}

TEST(WindowInput, MouseInputArrivesPastTheLargestFrameCount) {
    const hp::ChildResult run = runProgram(clickPastTheLargestFrameCount);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    EXPECT_NE(run.out.find("frame number 2147483647, count above INT_MAX 1\n"), std::string::npos) << run.out;
    const Lines lines = linesStartingWith(run.out, {"app mouse"});
    EXPECT_EQ(lines, (Lines{"app mousePressed 11 12 0", "app mouseReleased 11 12 0", "app mouseReleased"})) << run.out;
}

TEST(WindowInput, RealPointerInputReachesTheApplicationThenTheEvents) {
    const hp::ChildResult run = runProgram(moveAndClick);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);

    const size_t mark = run.out.find("mark\n");
    ASSERT_NE(mark, std::string::npos) << run.out;
    const Lines before = linesStartingWith(run.out.substr(0, mark), {"app mouse", "event mouse", "before"});
    EXPECT_EQ(before.front(), "before the first frame 0 0 0") << run.out;

    const Lines mouse = linesStartingWith(run.out.substr(mark), {"app mouse", "event mouse"});
    EXPECT_TRUE(containsRun(mouse, {"app mouseMoved 50 60", "event mouseMoved 50 60 0"}));
    EXPECT_TRUE(containsRun(mouse, {"app mousePressed 50 60 2", "event mousePressed 50 60 2"}));
    EXPECT_TRUE(containsRun(mouse, {"app mouseDragged 70 80 2", "event mouseDragged 70 80 2"}));
    EXPECT_TRUE(containsRun(mouse, {"app mouseReleased 70 80 2", "app mouseReleased", "event mouseReleased 70 80 2"}));
    // A passive move never writes the button of its record.
    EXPECT_TRUE(containsRun(mouse, {"app mouseMoved 90 100", "event mouseMoved 90 100 0"}));
    EXPECT_NE(run.out.find("at the end 90 100 2\n"), std::string::npos) << run.out;
}

} // namespace
