/*
 * Checks window objects by setting their fields and calling their methods directly, without
 * opening a window or running the GLUT loop. Tests that need a window build a fresh one, and table
 * tests build one per row, so no row depends on an earlier one. The size getters are different:
 * they read the global window pointer, which must still be null in this process. Clock values are
 * passed in as arguments, which makes the timing results independent of real time.
 */
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofMultiWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

// State of a window object that needs no GL context: frame-rate limit, frame
// timing, screen-mode requests, the interface's defaults and the registry's
// callback table.

namespace {

TEST(WindowState, FreshWindowHoldsTheDocumentedValues) {
    ofAppGlutWindow w;
    EXPECT_EQ(w.displayString, "");
    EXPECT_EQ(w.getWindowMode(), OF_WINDOW);
    // A new window already has a screen-mode change pending although nobody asked for one. A test
    // of later requests has to clear this flag first.
    EXPECT_TRUE(w.bScreenModeChanged);
    EXPECT_EQ(w.getFrameNum(), 0);
    // 60 is the starting value of the measured average, not a limit: bFrameRateLimited is still
    // false and the budget is 0.
    EXPECT_FLOAT_EQ(w.getFrameRate(), 60.0f);
    EXPECT_EQ(w.getLastFrameTime(), 0.0);
    EXPECT_TRUE(w.bSetupScreenEnabled);
    EXPECT_FALSE(w.bFrameRateLimited);
    EXPECT_EQ(w.prevTimef, 0.0f);
    EXPECT_EQ(w.lastButton, 0);
    EXPECT_EQ(w.millisPerFrame, 0);
    EXPECT_EQ(w.prevMillis, 0);
    EXPECT_EQ(w.requestedWidth, 0);
    EXPECT_EQ(w.requestedHeight, 0);
    // 0 is a real screen coordinate, so -1 can be told apart from a stored position.
    EXPECT_EQ(w.windowedX, -1);
    EXPECT_EQ(w.windowedY, -1);
    EXPECT_EQ(w.getWindowSize().x, 0);
    EXPECT_EQ(w.getWindowSize().y, 0);
    EXPECT_EQ(w.appPtr, nullptr);
    EXPECT_EQ(w.framesSinceResize, 0);
    EXPECT_FALSE(w.bHideBorders);
    w.disableSetupScreen();
    EXPECT_FALSE(w.bSetupScreenEnabled);
    w.enableSetupScreen();
    EXPECT_TRUE(w.bSetupScreenEnabled);
}

TEST(WindowState, BaseWindowDoesNothingAndReportsZeros) {
    ofAppBaseWindow base;
    // The setters run before the getters are read, so the zeros below also show that the base
    // class keeps nothing of what it was given.
    base.setFrameRate(30);
    base.setWindowShape(10, 10);
    EXPECT_EQ(base.getFrameNum(), 0);
    EXPECT_EQ(base.getFrameRate(), 0.0f);
    EXPECT_EQ(base.getLastFrameTime(), 0.0);
    EXPECT_EQ(base.getWindowMode(), 0);
    for (const ofPoint& p : {base.getWindowPosition(), base.getWindowSize(), base.getScreenSize()}) {
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.z, 0);
    }
    const ofBaseApp app;
    EXPECT_EQ(app.mouseX, 0);
    EXPECT_EQ(app.mouseY, 0);
}

TEST(WindowState, SizeGettersAreZeroBeforeAnyWindowIsSetUp) {
    // The getters depend on this global, so the test stops if something in this process has set up
    // a window. Programs started by runProgram set theirs up in a forked child, which leaves the
    // pointer here alone.
    ASSERT_EQ(window, nullptr);
    EXPECT_EQ(ofGetWidth(), 0);
    EXPECT_EQ(ofGetHeight(), 0);
    EXPECT_EQ(ofGetScreenWidth(), 0);
    EXPECT_EQ(ofGetScreenHeight(), 0);
    EXPECT_FALSE(ofIsMainWindow());
}

// The budget is 1000 divided by the rate, cut down to whole milliseconds: 60 gives 16.67 and so
// 16, 24 gives 41.67 and so 41. At 2000 the half millisecond becomes 0, yet the limit still counts
// as switched on.
TEST(WindowState, FrameRateSetsTheBudgetInWholeMilliseconds) {
    const struct {
        float rate;
        int millis;
    } cases[] = {{60, 16}, {30, 33}, {25, 40}, {24, 41}, {120, 8}, {2000, 0}, {1, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ofAppGlutWindow w;
        w.setFrameRate(c.rate);
        EXPECT_TRUE(w.bFrameRateLimited);
        EXPECT_EQ(w.millisPerFrame, c.millis);
        EXPECT_FLOAT_EQ(w.getFrameRate(), c.rate);
    }
}

TEST(WindowState, FrameRateZeroOnlyLiftsTheLimit) {
    ofAppGlutWindow w;
    w.setFrameRate(25);
    // A rate of 0 clears the flag and leaves the rest: the budget stays at 1000 / 25 = 40 and the
    // reported rate at 25.
    w.setFrameRate(0);
    EXPECT_FALSE(w.bFrameRateLimited);
    EXPECT_EQ(w.millisPerFrame, 40);
    EXPECT_FLOAT_EQ(w.getFrameRate(), 25.0f);
}

TEST(WindowState, UnusableFrameRatesGiveASafeBudget) {
    // The budget is later multiplied by 1000 to get microseconds, so it may not exceed INT_MAX /
    // 1000 = 2147483 ms. That gives 2147483000, just inside an int. Negative, NaN and infinite
    // rates end at 0.
    const struct {
        float rate;
        int millis;
    } cases[] = {
        {-30, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e-9f, INT_MAX / 1000},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ofAppGlutWindow w;
        w.setFrameRate(c.rate);
        EXPECT_EQ(w.millisPerFrame, c.millis);
        // At frame 0 the limiter answers -1 whatever the budget, which would fail the check for a
        // sleep of at least 0.
        w.frameCount = 1;
        const int sleep = w.frameLimiterSleepMicros(0);
        EXPECT_GE(sleep, 0);
        EXPECT_LE(sleep, c.millis * 1000);
    }
}

// The sleep is the budget less the elapsed time, in microseconds: with a budget of 16 ms and 10 ms
// gone, (16 - 10) * 1000 = 6000. A negative elapsed time counts as 0, which gives 16000.
TEST(WindowState, LimiterSleepsTheRestOfTheBudget) {
    const struct {
        int64_t frameCount;
        bool limited;
        // These rows need 64 bits. Cut to 32 bits, 2^31 + 5 would turn negative and look like a
        // clock set back, and 2^32 + 10 would become 10 and sleep 6000.
        int64_t elapsed;
        int sleepMicros;  // -1: no sleep at all
    } cases[] = {
        {0, true, 10, -1},   // the first idle pass never sleeps
        {0, true, 0, -1},
        {1, true, 10, 6000},
        {1, true, 16, 0},    // exactly the budget: a sleep of 0
        {1, true, 17, -1},
        {1, true, 500, -1},
        {5, true, 0, 16000},
        {5, true, -40, 16000},  // a clock set back sleeps one budget at most
        {5, false, 10, -1},
        {5, true, (int64_t{1} << 31) + 5, -1},   // a pause of more than 24.8 days: no sleep
        {5, true, (int64_t{1} << 32) + 10, -1},  // not taken for 10 ms either
        {int64_t{INT_MAX} + 7, true, 10, 6000},  // past the 32-bit frame count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameCount << " limited " << c.limited << " elapsed "
                                        << c.elapsed);
        ofAppGlutWindow w;
        w.setFrameRate(60);
        // Set after setFrameRate, which switches the limit on and would overwrite a false from the
        // table.
        w.bFrameRateLimited = c.limited;
        w.frameCount = c.frameCount;
        EXPECT_EQ(w.frameLimiterSleepMicros(c.elapsed), c.sleepMicros);
    }
}

TEST(WindowState, FrameRateIsAnExponentialAverageOfTheMeasuredRate) {
    ofAppGlutWindow w;
    // The previous time is 0, so the difference of 0.1 s means a rate of 10. The average keeps
    // nine tenths of the old value: 60 * 0.9 + 10 * 0.1 = 55.
    w.updateFrameTiming(0.1f);  // 10 frames per second measured
    EXPECT_FLOAT_EQ(w.getFrameRate(), 55.0f);
    EXPECT_DOUBLE_EQ(w.getLastFrameTime(), static_cast<double>(0.1f));
    EXPECT_FLOAT_EQ(w.prevTimef, 0.1f);

    float now = 0.1f;
    float expected = 55.0f;
    for (int i = 0; i < 100; i++) {
        now += 0.1f;
        // prevTimef must be read before updateFrameTiming replaces it. Taking the difference from
        // the same floats gives the expected value the same rounding as the window's own.
        const double diff = now - w.prevTimef;
        expected = expected * 0.9f + static_cast<float>(1.0 / diff) * 0.1f;
        w.updateFrameTiming(now);
        EXPECT_NEAR(w.getFrameRate(), expected, 1e-3);
    }
    // Each step leaves nine tenths of the distance to 10. After 100 steps the 45 that remained at
    // the start has shrunk to about 0.001.
    EXPECT_NEAR(w.getFrameRate(), 10.0f, 0.1f);
}

TEST(WindowState, PassesCloserThanTenMicrosecondsKeepTheRate) {
    ofAppGlutWindow w;
    w.updateFrameTiming(1.0f);
    const float rate = w.getFrameRate();
    // The next float after 1.0 would measure as more than 8 million frames per second, and even a
    // tenth of that would swamp the average. The rate is left out of such a pass, but the frame
    // time and prevTimef still move on.
    const float later = std::nextafter(1.0f, 2.0f);  // about 1.2e-7 s later
    w.updateFrameTiming(later);
    EXPECT_EQ(w.getFrameRate(), rate);
    EXPECT_DOUBLE_EQ(w.getLastFrameTime(), static_cast<double>(later - 1.0f));
    EXPECT_EQ(w.prevTimef, later);
}

// A request changes the mode at once and only marks the change as pending. Asking for the mode
// already in force marks nothing, and game mode ignores all three operations.
TEST(WindowState, ScreenModeRequestsAreCarriedOutLater) {
    const struct {
        int mode;
        int operation;  // 0 setFullscreen(false), 1 setFullscreen(true), 2 toggle
        int resultMode;
        bool pending;
    } cases[] = {
        {OF_WINDOW, 1, OF_FULLSCREEN, true},
        {OF_WINDOW, 0, OF_WINDOW, false},
        {OF_FULLSCREEN, 0, OF_WINDOW, true},
        {OF_FULLSCREEN, 1, OF_FULLSCREEN, false},
        {OF_WINDOW, 2, OF_FULLSCREEN, true},
        {OF_FULLSCREEN, 2, OF_WINDOW, true},
        {OF_GAME_MODE, 0, OF_GAME_MODE, false},
        {OF_GAME_MODE, 1, OF_GAME_MODE, false},
        {OF_GAME_MODE, 2, OF_GAME_MODE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " operation " << c.operation);
        ofAppGlutWindow w;
        w.windowMode = c.mode;
        // A fresh window has this flag set, which would hide whether the operation below set it.
        w.bScreenModeChanged = false;
        if (c.operation == 2) {
            w.toggleFullscreen();
        } else {
            w.setFullscreen(c.operation == 1);
        }
        EXPECT_EQ(w.getWindowMode(), c.resultMode);
        EXPECT_EQ(w.bScreenModeChanged, c.pending);
    }
}

// Index 0 alone gets the idle and display callbacks that serve all windows; 1 and 2 get null ones
// there but input callbacks of their own. An index outside 0 to 2, such as 3 or -1, gets callable
// functions that do nothing, not null pointers.
TEST(WindowState, RegistryHandsOutTheRoutingOfEachIndex) {
    const struct {
        int index;
        ofVoidCallback idle, display;
        ofInt2Callback resize;
        ofInt4Callback mouse;
        ofInt2Callback motion, passive;
    } cases[] = {
        {0, idle_cb_all, display_cb_all, resize_cb_0, mouse_cb_0, motion_cb_0, passive_motion_cb_0},
        {1, null_cb_void, null_cb_void, resize_cb_1, mouse_cb_1, motion_cb_1, passive_motion_cb_1},
        {2, null_cb_void, null_cb_void, resize_cb_2, mouse_cb_2, motion_cb_2, passive_motion_cb_2},
        {3, null_cb_void, null_cb_void, null_cb_int2, null_cb_int4, null_cb_int2, null_cb_int2},
        {-1, null_cb_void, null_cb_void, null_cb_int2, null_cb_int4, null_cb_int2, null_cb_int2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(get_idle_cb(c.index), c.idle);
        EXPECT_EQ(get_display_cb(c.index), c.display);
        EXPECT_EQ(get_resize_cb(c.index), c.resize);
        EXPECT_EQ(get_mouse_cb(c.index), c.mouse);
        EXPECT_EQ(get_motion_cb(c.index), c.motion);
        EXPECT_EQ(get_passive_motion_cb(c.index), c.passive);
    }
}

} // namespace
