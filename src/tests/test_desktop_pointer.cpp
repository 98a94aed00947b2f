// Moving the real X11 pointer and reading it back.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "DesktopPointer.h"

namespace {

// Works with two X connections: the calls under test go through `connection`, while `display`
// reads the pointer as a separate client. What it reads is therefore what the server has done, not
// what the first connection has only queued.
class DesktopPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "these tests need an X display ($DISPLAY)";
        screenWidth = DisplayWidth(display, DefaultScreen(display));
        screenHeight = DisplayHeight(display, DefaultScreen(display));
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp has failed, and then there is no display
        // to close.
        if (display) XCloseDisplay(display);
    }

    void readPointer(int& x, int& y) {
        Window root, child;
        int wx, wy;
        unsigned int mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    }

    Display* display = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    DesktopPointerConnection connection;
};

TEST_F(DesktopPointerTest, MainDisplayNamesTheDefaultScreen) {
    // Display ids are screen numbers plus one, so screen 0 is id 1 and 0 is left to mean no
    // display.
    EXPECT_EQ(CGMainDisplayID(), static_cast<CGDirectDisplayID>(DefaultScreen(display)) + 1);
}

TEST_F(DesktopPointerTest, MovesThePointerToTheAbsolutePointRightAway) {
    struct Case {
        float x, y;
        int expectX, expectY;
    };
    // Fractions go to the nearest pixel: 337.5 gives 338 and 13.2 gives 13. The fixed targets need
    // a screen more than 720 wide and 802 high, or clamping would change the result.
    const Case cases[] = {
        {720, 337.5f, 720, 338},
        {0, 0, 0, 0},
        {13.2f, 801.7f, 13, 802},
        {static_cast<float>(screenWidth - 1), static_cast<float>(screenHeight - 1), screenWidth - 1,
         screenHeight - 1},
        // Beyond the screen the server clamps to the last pixel.
        {static_cast<float>(screenWidth + 500), -40, screenWidth - 1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(c.x, c.y)), kCGErrorSuccess);
        int x = -1, y = -1;
        // Read once, without waiting: the move must have reached the server before the call
        // returned, or the two connections would race.
        readPointer(x, y);
        EXPECT_EQ(x, c.expectX) << "target " << c.x << ", " << c.y;
        EXPECT_EQ(y, c.expectY) << "target " << c.x << ", " << c.y;
    }
}

TEST_F(DesktopPointerTest, AnUnknownDisplayMovesNothing) {
    ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(100, 100)), kCGErrorSuccess);
    // The ids just outside the valid range: with one screen only 1 is valid, and 0 and 2 are
    // tried.
    const CGDirectDisplayID unknown[] = {0, static_cast<CGDirectDisplayID>(ScreenCount(display)) + 1};
    for (CGDirectDisplayID id : unknown) {
        EXPECT_EQ(CGDisplayMoveCursorToPoint(id, CGPointMake(300, 300)), kCGErrorFailure);
        int x = -1, y = -1;
        readPointer(x, y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 100);
    }
}

// A warp to a new pixel is done before the call returns; one to the pixel of the last
// costs no round trip (the connection has not heard back from the server for it) but
// is still sent, so it puts back a pointer moved meanwhile by someone else.
TEST_F(DesktopPointerTest, OnlyAWarpToANewPixelWaitsForTheServer) {
    struct Case {
        float x, y;
        bool newPixel;
    };
    // Each flag depends on the row before. 200.3, 149.6 rounds to 200, 150 again, so it is not
    // new; the last row is, because 201, 150 came between.
    const Case cases[] = {
        {200, 150, true}, {200.3f, 149.6f, false}, {200, 150, false}, {201, 150, true}, {200, 150, true},
    };
    Display* own = DesktopPointerConnection::current();
    ASSERT_NE(own, nullptr);
    for (const Case& c : cases) {
        const int wantX = static_cast<int>(std::lround(c.x)), wantY = static_cast<int>(std::lround(c.y));
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 600, 500);  // someone else moves it
        // Without this the other client's move could arrive after the warp under test and undo it.
        XSync(display, False);
        ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(c.x, c.y)), kCGErrorSuccess);
        // NextRequest - 1 is the serial of the last request sent. If that is 41 and the server has
        // been heard only up to 40, the call did not wait. Must be taken before anything else uses
        // this connection.
        const bool heardBack = LastKnownRequestProcessed(own) == NextRequest(own) - 1;
        EXPECT_EQ(heardBack, c.newPixel) << "target " << c.x << ", " << c.y;
        int x = -1, y = -1;
        readPointer(x, y);
        if (!c.newPixel) {
            // A warp that was not waited for may arrive after the first read, so it gets up to two
            // seconds; a new pixel must be right at once.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while ((x != wantX || y != wantY) && std::chrono::steady_clock::now() < giveUp) readPointer(x, y);
        }
        EXPECT_EQ(x, wantX) << "target " << c.x << ", " << c.y;
        EXPECT_EQ(y, wantY) << "target " << c.x << ", " << c.y;
    }
}

}  // namespace

namespace {

// The calls use the newest connection alive and fail, touching nothing, once none is:
// no call reaches a connection that has been closed.
TEST(DesktopPointerConnectionLife, CallsFailOnceTheOwnerHasClosedIt) {
    // Independent of the connections under test, so it can still read the pointer after they have
    // closed.
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_NE(probe, nullptr);
    const auto pointerX = [&] {
        Window root, child;
        int x = -1, y, wx, wy;
        unsigned int mask;
        XQueryPointer(probe, DefaultRootWindow(probe), &root, &child, &x, &y, &wx, &wy, &mask);
        return x;
    };
    EXPECT_EQ(CGMainDisplayID(), 0u) << "none open yet";
    EXPECT_EQ(CGDisplayMoveCursorToPoint(1, CGPointMake(10, 10)), kCGErrorFailure);
    {
        DesktopPointerConnection outer;
        ASSERT_TRUE(outer.isOpen());
        {
            // The newer connection takes the calls while it lives. Each move has its own x, 40
            // here and 50 after it, so a move that did not happen would show.
            DesktopPointerConnection inner;
            EXPECT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(40, 10)), kCGErrorSuccess);
            EXPECT_EQ(pointerX(), 40);
        }
        EXPECT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(50, 10)), kCGErrorSuccess)
            << "the outer one again";
        EXPECT_EQ(pointerX(), 50);
    }
    EXPECT_EQ(CGMainDisplayID(), 0u);
    EXPECT_EQ(CGDisplayMoveCursorToPoint(1, CGPointMake(60, 10)), kCGErrorFailure);
    // Still 50, not 60: the failed call moved nothing.
    EXPECT_EQ(pointerX(), 50);
    XCloseDisplay(probe);
}

}  // namespace

namespace {

// In a Wayland session the connection says once that only X windows see the moves.
TEST(DesktopPointerSession, WaylandIsNamedOnceWhenTheConnectionOpens) {
    struct Case {
        const char* sessionType;  // null: unset
        const char* waylandDisplay;
        bool notice;
    };
    // Either sign is enough: a session type of wayland, or a display name that is not empty, even
    // beside x11. An empty name counts as unset.
    const Case cases[] = {
        {nullptr, nullptr, false},   {"x11", nullptr, false},       {"wayland", nullptr, true},
        {nullptr, "wayland-0", true}, {"x11", "wayland-1", true},   {"tty", "", false},
    };
    for (const Case& c : cases) {
        const auto set = [](const char* name, const char* value) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        };
        set("XDG_SESSION_TYPE", c.sessionType);
        set("WAYLAND_DISPLAY", c.waylandDisplay);
        ::testing::internal::CaptureStdout();
        {
            // The variables are set before this opens, and it closes before the output is
            // collected, so a notice repeated by the move or by closing would be counted too.
            DesktopPointerConnection connection;
            ASSERT_TRUE(connection.isOpen());
            CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(5, 5));
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        const size_t first = out.find("Wayland session: ");
        EXPECT_EQ(first != std::string::npos, c.notice) << out;
        // With no notice, first is npos and first + 1 wraps to 0, so the whole text is searched
        // again and nothing is found.
        EXPECT_EQ(out.find("Wayland session: ", first + 1), std::string::npos) << "once";
    }
    ::unsetenv("XDG_SESSION_TYPE");
    ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
