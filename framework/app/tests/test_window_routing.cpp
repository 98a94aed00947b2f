// GoogleTest first: the X11 headers define None and Bool as macros.
#include <gtest/gtest.h>

#include "trace_app.h"

#include "Pixels.h"
#include "XInput.h"
#include "ofGraphics.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

#include <algorithm>

#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// The appended newline ties the text to the end of a line, so "width in update 200" is not found
// in "width in update 2000".
bool has(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
}

// Compares whole lines, so "app update [main window not bound]" does not count as "app update".
long countLines(const std::string& out, const std::string& line) {
    const Lines lines = linesOf(out);
    return std::count(lines.begin(), lines.end(), line);
}

int clickInTheSecondWindow() {
    // Static storage keeps both windows alive while the process exits from inside ofRunApp, when
    // windows[] still points to them.
    static ofAppGlutWindow mainWindow, second;
    setUpWindowAt(mainWindow, 0, 0, 200, 150);
    setUpWindowAt(second, 220, 0, 150, 100);
    // The listeners must be registered before ofRunApp, or the setup event would go by unrecorded.
    traceCoreEvents();
    auto* app = new TraceApp([](int frame) {
        switch (frame) {
        case 2:
            printf("width in update %d\n", ofGetWidth());
            printf("frames %d %d\n", windows[0]->getFrameNum(), windows[1]->getFrameNum());
            break;
        case 3:
            // Starting with the second window bound makes the next line meaningful: if the main
            // window is bound afterwards, the callback itself put it back.
            windows[1]->bind();
            mouse_cb_1(2, GLUT_DOWN, 10, 11);
            printf("after the click main bound %d GLUT current main %d second's button %d\n",
                   window == windows[0] ? 1 : 0, glutGetWindow() == windows[0]->windowId ? 1 : 0,
                   windows[1]->lastButton);
            // Calling the callback directly with a size that neither window has means 222 can only
            // come from this call. The main window's width must stay 200.
            resize_cb_1(222, 111);
            printf("after the reshape main bound %d second's width %d main's width %d\n", ofIsMainWindow() ? 1 : 0,
                   windows[1]->windowWidth, ofGetWidth());
            break;
        case 4: {
            // Real input over the second window: a left click and a key.
            windows[1]->bind();
            int x = 0, y = 0;
            hp::currentWindowOrigin(x, y);
            hp::focusCurrentWindow();
            // The trace line printed after this script checks the binding, so the script has to
            // give up the second window before it returns.
            ofUnbindWindow();
            hp::fakePointerMove(x + 20, y + 20);
            hp::fakeButton(1, true);
            hp::fakeButton(1, false);
            hp::fakeKeyTap(XK_b);
            break;
        }
        // Frames 4 to 25 leave the X server and the GLUT loop time to deliver the input. Frame 3
        // left lastButton at 2, so a 0 here (GLUT's left button) shows that the real click
        // arrived.
        case 25:
            printf("second's button %d app mouse %d %d\n", windows[1]->lastButton, OFSAptr->mouseX, OFSAptr->mouseY);
            pressEscape();
            break;
        }
    });
    ofRunApp(app);
    // Reached only if ofRunApp returns. The test expects exit status 0, so 99 would tell that the
    // run did not end through the escape key.
    return 99;
}

TEST(WindowRouting, SecondWindowInputStaysWithItAndFiresNothing) {
    const hp::ChildResult run = runProgram(clickInTheSecondWindow);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    // Idle passes reach the application, so the main window's idle routing
    // replaced the second window's null one.
    EXPECT_TRUE(has(run.out, "width in update 200")) << run.out;
    // The script runs in update, before the pass draws, so in frame 2 both windows have finished
    // two passes.
    EXPECT_TRUE(has(run.out, "frames 2 2")) << run.out;
    EXPECT_TRUE(has(run.out, "after the click main bound 1 GLUT current main 1 second's button 2")) << run.out;
    EXPECT_TRUE(has(run.out, "after the reshape main bound 1 second's width 222 main's width 200")) << run.out;
    EXPECT_TRUE(has(run.out, "second's button 0 app mouse 0 0")) << "the real click did not reach window 1\n"
                                                                 << run.out;
    // 98 is the code of the tapped b and 222 the width given to resize_cb_1. Neither the
    // application nor the event listeners may see input that belongs to the second window.
    EXPECT_EQ(linesStartingWith(run.out, {"app mouse", "event mouse", "app keyPressed 98", "event keyPressed 98",
                                          "app windowResized 222", "event windowResized 222"}),
              Lines{})
        << run.out;
    EXPECT_EQ(run.out.find("[main window not bound]"), std::string::npos) << run.out;
    // The second window's setup, idle and display passes fire no frame event.
    EXPECT_EQ(countLines(run.out, "event setup"), 1) << run.out;
    // The lower bound keeps the comparison from passing with 0 and 0. Equal counts mean that one
    // event goes with one application call, and that the second window adds none.
    for (const char* moment : {"update", "draw"}) {
        const long passes = countLines(run.out, std::string("app ") + moment);
        EXPECT_GE(passes, 10) << moment << "\n" << run.out;
        EXPECT_EQ(countLines(run.out, std::string("event ") + moment), passes) << moment << "\n" << run.out;
    }
}

int drawThreeWindows() {
    static ofAppGlutWindow windowObjects[3];
    setUpWindowAt(windowObjects[0], 0, 0, 200, 150);
    setUpWindowAt(windowObjects[1], 220, 0, 150, 100);
    setUpWindowAt(windowObjects[2], 0, 170, 100, 80);
    auto* app = new TraceApp([](int frame) {
        printf("frames in update %d %d %d\n", windows[0]->getFrameNum(), windows[1]->getFrameNum(), windows[2]->getFrameNum());
        if (frame == 5) {
            // The clock counts whole milliseconds and a pass may take less: a
            // pause gives every window's next idle pass a frame time above 0.
            usleep(5000);
        }
        // By frame 6 each window has had an idle pass after the pause in frame 5, so its last
        // frame time can be above 0.
        if (frame == 6) {
            for (int i = 0; i < 3; i++) {
                windows[i]->bind();
                // The pixel at (10, 10) lies inside the red rectangle, so a window that received
                // the application's drawing would show red here.
                const hp::Pixel shown = hp::readShownPixels(10, 10, 1, 1).pixels[0];
                printf("window %d shows %d %d %d timed %d\n", i, shown.r, shown.g, shown.b,
                       windows[i]->getLastFrameTime() > 0 ? 1 : 0);
            }
            ofUnbindWindow();
            pressEscape();
        }
    });
    // The rectangle is larger than the 200 by 150 main window and goes to whichever window is
    // current. Red in window 1 or 2 would therefore mean that the application drew there.
    app->drawHook = [] {
        printf("frames in draw %d %d %d\n", windows[0]->getFrameNum(), windows[1]->getFrameNum(), windows[2]->getFrameNum());
        ofSetColor(255, 0, 0);
        ofRect(0, 0, 300, 200);
    };
    ofRunApp(app);
    return 99;
}

TEST(WindowRouting, MainDisplayDrawsEveryWindowInIndexOrder) {
    const hp::ChildResult run = runProgram(drawThreeWindows);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    // The main window draws first: in its draw nobody has counted this pass yet.
    const Lines inDraw = linesStartingWith(run.out, {"frames in draw "});
    // Without a minimum, an empty list would let the loop below pass without checking anything.
    ASSERT_GE(inDraw.size(), 5u) << run.out;
    for (size_t pass = 0; pass < inDraw.size(); pass++) {
        // Pass numbers start at 0: the first draw prints "0 0 0" and the third "2 2 2". If another
        // window had drawn before the main one, its number would be one higher.
        const std::string n = std::to_string(pass);
        EXPECT_EQ(inDraw[pass], "frames in draw " + n + " " + n + " " + n);
    }
    // Between passes all three have drawn equally often.
    for (const std::string& line : linesStartingWith(run.out, {"frames in update "})) {
        // The three different start values can't be mistaken for equal counts if a line fails to
        // parse.
        int a = -1, b = -2, c = -3;
        ASSERT_EQ(sscanf(line.c_str(), "frames in update %d %d %d", &a, &b, &c), 3);
        EXPECT_TRUE(a == b && b == c) << line;
    }
    // Each window swapped its own buffer; only the main one runs the application.
    EXPECT_TRUE(has(run.out, "window 0 shows 255 0 0 timed 1")) << run.out;
    EXPECT_TRUE(has(run.out, "window 1 shows 200 200 200 timed 1")) << run.out;
    EXPECT_TRUE(has(run.out, "window 2 shows 200 200 200 timed 1")) << run.out;
    EXPECT_EQ(run.out.find("[main window not bound]"), std::string::npos) << run.out;
}

} // namespace
