// GoogleTest first: the X11 headers define None and Bool as macros.
#include <gtest/gtest.h>

#include "trace_app.h"

#include "Pixels.h"
#include "ofGraphics.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace {

using Lines = std::vector<std::string>;

// The match is exact in all four channels, so a blended or slightly different pixel counts as
// "other" and fails the checks for red or blue.
const char* colourName(const hp::Pixel& p) {
    if (p == hp::Pixel{255, 0, 0, 255}) {
        return "red";
    }
    if (p == hp::Pixel{0, 0, 255, 255}) {
        return "blue";
    }
    return "other";
}

// Every pass reads the back buffer before drawing and fills the window red on
// a blue background; each update reads what the last pass left on screen.
int drawRedOnBlue(bool automaticClearing) {
    setUpMainWindow(200, 150);
    // Hands the argument to the setup hook, which captures nothing.
    static bool clearing;
    clearing = automaticClearing;
    auto* app = new TraceApp([](int frame) {
        // The callback runs before this pass draws, so the screen still shows the pass before it.
        // At frame 0 there is no such pass.
        if (frame > 0) {
            printf("shown after pass %d %s\n", frame - 1, colourName(hp::readShownPixels(10, 10, 1, 1).pixels[0]));
        }
        if (frame == 8) {
            // Causes a reshape in the middle of the run, long after the passes that follow
            // start-up, so that its effect can be told apart from theirs.
            window->setWindowShape(220, 160);
        }
        if (frame == 20) {
            pressEscape();
        }
    });
    app->setupHook = [] {
        ofBackground(0, 0, 255, 255);
        bBakgroundAuto = clearing;
    };
    app->drawHook = [] {
        printf("before pass %d %s\n", window->getFrameNum(),
               colourName(hp::readBackPixel(10, 10, ofGetHeight())));
        ofSetColor(255, 0, 0);
        ofRect(0, 0, ofGetWidth(), ofGetHeight());
        printf("after drawing %s\n", colourName(hp::readBackPixel(10, 10, ofGetHeight())));
    };
    ofRunApp(app);
    return 99;
}

// "<prefix><number> <word>" lines as number -> word.
std::map<int, std::string> passColours(const std::string& out, const std::string& prefix) {
    std::map<int, std::string> colours;
    for (const std::string& line : linesStartingWith(out, {prefix.c_str()})) {
        const std::string rest = line.substr(prefix.size());
        const size_t blank = rest.find(' ');
        colours[std::stoi(rest.substr(0, blank))] = rest.substr(blank + 1);
    }
    return colours;
}

// Frame counts at which reshapes arrived (the window prints them through the app).
std::vector<int> reshapeFrames(const std::string& out) {
    std::vector<int> frames;
    int frame = 0;
    for (const std::string& line : linesOf(out)) {
        if (line.rfind("before pass ", 0) == 0) {
            // The prefix has 12 characters and stoi stops at the blank, so "before pass 7 red"
            // gives 7. That pass is then under way, so a reshape seen after it is counted for pass
            // 8. A reshape before the first such line gets 0.
            frame = std::stoi(line.substr(12)) + 1;
        } else if (line.rfind("app windowResized", 0) == 0) {
            frames.push_back(frame);
        }
    }
    return frames;
}

TEST(WindowDisplay, WithoutAutomaticClearingTheFirstPassesAndThoseAfterAReshapeShowTheBackground) {
    const hp::ChildResult run = runProgram([] { return drawRedOnBlue(false); });
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);

    const auto before = passColours(run.out, "before pass ");
    ASSERT_GE(before.size(), 5u) << run.out;
    // The first three passes must find the background in the back buffer even though automatic
    // clearing is off.
    for (int pass = 0; pass < 3; pass++) {
        EXPECT_EQ(before.at(pass), "blue") << "pass " << pass << " was not cleared before drawing\n" << run.out;
    }
    // Red in the back buffer before this pass has drawn can only come from an earlier pass, so
    // nothing cleared the buffer in between.
    EXPECT_EQ(before.at(4), "red") << "pass 4 was cleared before drawing\n" << run.out;

    // Reshapes reset the count of passes cleared after drawing.
    const std::vector<int> reshapes = reshapeFrames(run.out);
    ASSERT_GE(reshapes.size(), 2u) << "expected the first reshape and the one of setWindowShape\n" << run.out;
    const auto shown = passColours(run.out, "shown after pass ");
    ASSERT_GE(shown.size(), 15u) << run.out;
    int checked = 0;
    for (const auto& [pass, colour] : shown) {
        int sinceReshape = pass;
        // Reshapes are in rising order, so the last one not later than the pass wins. With
        // reshapes at 0 and 9, pass 8 is 8 passes on and shows red, pass 10 is 1 on and shows
        // blue, and pass 12 is 3 on and shows red again.
        for (int reshape : reshapes) {
            if (reshape <= pass) {
                sinceReshape = pass - reshape;
            }
        }
        EXPECT_EQ(colour, sinceReshape < 3 ? "blue" : "red") << "pass " << pass << "\n" << run.out;
        // Counts the blue passes after the resize asked for at frame 8. Without this count the
        // loop could succeed on the start-up passes alone.
        checked += sinceReshape < 3 && pass > 8 ? 1 : 0;
    }
    EXPECT_GE(checked, 3) << "no pass after the later reshape was seen";
}

TEST(WindowDisplay, WithAutomaticClearingEveryPassStartsFromTheBackground) {
    const hp::ChildResult run = runProgram([] { return drawRedOnBlue(true); });
    ASSERT_TRUE(run.exited) << hp::describe(run);
    const auto before = passColours(run.out, "before pass ");
    const auto shown = passColours(run.out, "shown after pass ");
    // The script ends at frame 20, before that pass draws, so up to 20 passes are recorded. The
    // lower bound keeps the loops below from succeeding on empty maps.
    ASSERT_GE(before.size(), 15u) << run.out;
    ASSERT_GE(shown.size(), 15u) << run.out;
    for (const auto& [pass, colour] : before) {
        EXPECT_EQ(colour, "blue") << "pass " << pass;
    }
    // Together with the blue found before drawing, red on the screen shows that clearing comes
    // ahead of the drawing and not after it, also in the passes that follow the reshape.
    for (const auto& [pass, colour] : shown) {
        EXPECT_EQ(colour, "red") << "pass " << pass;
    }
}

std::string windowName() {
    char* name = nullptr;
    XFetchName(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &name);
    // Xlib owns the returned name, so it is copied before XFree. A window without a name gives
    // "(none)", which keeps it apart from one whose title is empty.
    std::string text = name != nullptr ? name : "(none)";
    XFree(name);
    return text;
}

int changeGeometry() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    auto* app = new TraceApp([](int frame) {
        switch (frame) {
        case 1:
            printf("title '%s'\n", windowName().c_str());
            window->setWindowTitle("hand");
            window->hideCursor();
            printf("cursor hidden %d\n", glutGet(GLUT_WINDOW_CURSOR) == GLUT_CURSOR_NONE ? 1 : 0);
            window->showCursor();
            printf("cursor arrow %d\n", glutGet(GLUT_WINDOW_CURSOR) == GLUT_CURSOR_LEFT_ARROW ? 1 : 0);
            break;
        case 3:
            // Calls the reshape callback directly, because X has no windows of height 0 and so
            // cannot deliver such a size.
            resize_cb_0(300, 0);
            break;
        case 6:
            window->setWindowShape(400, 300);
            // Read straight after the call, before a reshape could arrive, to show that the stored
            // size changes at once.
            printf("shape now %d %d\n", ofGetWidth(), ofGetHeight());
            window->setWindowPosition(100, 120);
            break;
        // Leaves 14 frames after the shape and position changes, so that the answers of the X
        // server have arrived before position, title and size are read back.
        case 20:
            printf("position %.0f %.0f\n", window->getWindowPosition().x, window->getWindowPosition().y);
            printf("title '%s'\n", windowName().c_str());
            printf("GLUT size %d %d\n", glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
            printf("frame number %d\n", window->getFrameNum());
            printf("screen %d %d\n", ofGetScreenWidth(), ofGetScreenHeight());
            pressEscape();
            break;
        }
    });
    // Prints the viewport in each pass, so the test can look for the one in force after a given
    // size change.
    app->drawHook = [] {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        printf("viewport %d %d %d %d\n", viewport[0], viewport[1], viewport[2], viewport[3]);
    };
    ofRunApp(app);
    return 99;
}

TEST(WindowDisplay, TitleCursorViewportAndShapeChangesTakeEffect) {
    const hp::ChildResult run = runProgram(changeGeometry);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    const Lines lines = linesOf(run.out);
    // Compares whole lines, so "viewport 0 0 320 240" is not satisfied by a longer line that
    // contains it.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };

    EXPECT_TRUE(has("title ''")) << "the window is created with an empty title\n" << run.out;
    EXPECT_TRUE(has("title 'hand'")) << run.out;
    EXPECT_TRUE(has("cursor hidden 1")) << run.out;
    EXPECT_TRUE(has("cursor arrow 1")) << run.out;
    EXPECT_TRUE(has("viewport 0 0 320 240")) << run.out;

    // A height of 0 reaches the application but the viewport keeps one row.
    const auto zero = std::find(lines.begin(), lines.end(), "app windowResized 300 0");
    ASSERT_NE(zero, lines.end()) << run.out;
    EXPECT_EQ(*(zero + 1), "event windowResized 300 0");
    // Searching from the resize line onwards leaves out viewports printed earlier. The width 300
    // is taken as given while the height 0 becomes 1.
    EXPECT_NE(std::find(zero, lines.end(), "viewport 0 0 300 1"), lines.end()) << run.out;

    // setWindowShape changes the size at once; GLUT's reshape follows.
    const auto shaped = std::find(lines.begin(), lines.end(), "shape now 400 300");
    ASSERT_NE(shaped, lines.end()) << run.out;
    // The search starts at the "shape now" line because the application hears of the new size only
    // after the call has changed it.
    EXPECT_NE(std::find(shaped, lines.end(), "app windowResized 400 300"), lines.end()) << run.out;
    EXPECT_TRUE(has("GLUT size 400 300")) << run.out;
    EXPECT_TRUE(has("position 100 120")) << run.out;
    EXPECT_TRUE(has("viewport 0 0 400 300")) << run.out;
    EXPECT_TRUE(has("frame number 20")) << run.out;
    EXPECT_TRUE(has("screen 1440 900")) << run.out;
}

int enterGameMode() {
    setUpMainWindow(320, 240, OF_GAME_MODE);
    auto* app = new TraceApp([](int frame) {
        if (frame == 3) {
            // Reads the screen before pass 3 draws, so a red pixel comes from an earlier pass and
            // proves that drawing reaches the window opened instead.
            printf("mode %d size %d %d shown %s\n", window->getWindowMode(), ofGetWidth(), ofGetHeight(),
                   colourName(hp::readShownPixels(5, 5, 1, 1).pixels[0]));
            pressEscape();
        }
    });
    app->drawHook = [] {
        ofSetColor(255, 0, 0);
        ofRect(0, 0, 320, 240);
    };
    ofRunApp(app);
    return 99;
}

TEST(WindowDisplay, GameModeThatCannotBeEnteredFallsBackToAWindow) {
    const hp::ChildResult run = runProgram(enterGameMode);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    // rfind with start position 0 tests for a prefix: the two errors must be the very first
    // output, in this order.
    EXPECT_EQ(run.out.rfind("OF_ERROR: game mode error: selected format (320x240:32@60) not available \n\n"
                            "OF_ERROR: game mode could not be entered; opening a 320x240 window instead\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("mode 0 size 320 240 shown red\n"), std::string::npos) << run.out;
}

int startInFullScreen() {
    setUpMainWindow(320, 240, OF_FULLSCREEN);
    // Printed before the main loop starts: the mode is already full screen, but the size is still
    // the requested 320 x 240.
    printf("created %d %d mode %d\n", ofGetWidth(), ofGetHeight(), window->getWindowMode());
    ofRunApp(new TraceApp([](int frame) {
        // Ten passes leave time for the size change to arrive from the X server before it is read.
        if (frame == 10) {
            printf("after ten passes %d %d\n", ofGetWidth(), ofGetHeight());
            pressEscape();
        }
    }));
    return 99;
}

TEST(WindowDisplay, FullScreenChosenAtSetupBeginsAtTheFirstPass) {
    const hp::ChildResult run = runProgram(startInFullScreen);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(linesStartingWith(run.out, {"created", "after ten passes"}),
              (Lines{"created 320 240 mode 1", "after ten passes 1440 900"}))
        << run.out;
}

int startInUnknownMode() {
    setUpMainWindow(320, 240, 7);
    ofRunApp(new TraceApp([](int frame) {
        if (frame == 3) {
            printf("mode %d size %d %d\n", window->getWindowMode(), ofGetWidth(), ofGetHeight());
            // Toggling shows that the unknown value was replaced by window mode: from mode 0 the
            // switch leads to mode 1 and the full screen size.
            window->toggleFullscreen();
        }
        if (frame == 10) {
            printf("toggled mode %d size %d %d\n", window->getWindowMode(), ofGetWidth(), ofGetHeight());
            pressEscape();
        }
    }));
    return 99;
}

TEST(WindowDisplay, UnknownScreenModeOpensAnOrdinaryWindow) {
    const hp::ChildResult run = runProgram(startInUnknownMode);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    // The prefix "OF_" collects the log lines as well, so a second error would break the
    // comparison.
    EXPECT_EQ(linesStartingWith(run.out, {"OF_", "mode", "toggled"}),
              (Lines{"OF_ERROR: unknown screen mode 7; opening a window", "mode 0 size 320 240",
                     "toggled mode 1 size 1440 900"}))
        << run.out;
}

// The decorations field of the window's Motif hints, or -1 without hints.
long motifDecorations() {
    Display* display = glXGetCurrentDisplay();
    // The argument False makes Xlib create the atom if it does not exist yet, so the lookup gives
    // a usable atom even when no client has set such hints.
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long decorations = -1;
    if (XGetWindowProperty(display, glXGetCurrentDrawable(), property, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count >= 3) {
        // Xlib returns 32-bit property items as C longs, even where a long has 64 bits, so the
        // data is read as longs. The fields are flags, functions and decorations in this order,
        // hence index 2 and the check for at least three items.
        decorations = reinterpret_cast<long*>(data)[2];
    }
    XFree(data);
    return decorations;
}

int goFullScreenAndBack() {
    setUpMainWindow(320, 240, OF_WINDOW, 60, 50);
    auto* app = new TraceApp([](int frame) {
        auto* glutWindow = windows[0];
        switch (frame) {
        case 3:
            printf("windowed at %.0f %.0f hints %ld\n", window->getWindowPosition().x, window->getWindowPosition().y,
                   motifDecorations());
            // Asked for only now, so that only the return to window mode hides the borders.
            glutWindow->bHideBorders = true;
            window->toggleFullscreen();
            break;
        // Twelve frames after the switch the window has its full size. The saved position must
        // still be 60, 50, since the way back depends on it.
        case 15:
            printf("full screen %d %d mode %d saved %d %d\n", glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT),
                   window->getWindowMode(), glutWindow->windowedX, glutWindow->windowedY);
            window->toggleFullscreen();
            break;
        case 30:
            // Reads position and size from the window itself, not just the stored mode, to show
            // that the return took effect on the screen.
            printf("back at %.0f %.0f size %d %d mode %d hints %ld\n", window->getWindowPosition().x,
                   window->getWindowPosition().y,
                   glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT), window->getWindowMode(),
                   motifDecorations());
            pressEscape();
            break;
        }
    });
    ofRunApp(app);
    return 99;
}

TEST(WindowDisplay, FullScreenAndBackRestoresSizeAndPosition) {
    const hp::ChildResult run = runProgram(goFullScreenAndBack);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    const Lines lines = linesStartingWith(run.out, {"windowed", "full screen", "back at", "app windowResized"});
    const Lines expected = {
        "app windowResized 320 240",
        "windowed at 60 50 hints -1",
        "app windowResized 1440 900",
        "full screen 1440 900 mode 1 saved 60 50",
        "app windowResized 320 240",
        "back at 60 50 size 320 240 mode 0 hints 0",
    };
    // The full list is compared, so each switch must bring exactly one reshape. The hints go from
    // -1, no property, to 0, a property that asks for no decorations, which shows that the borders
    // were hidden on the way back.
    EXPECT_EQ(lines, expected) << run.out;
}

} // namespace
