// The press detector on scripted hand movements: which give a press, when the
// button goes down and comes up again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BodyScript.h"
#include "PressDetector.h"

namespace {

using interactiontest::kFrameTime;

// The hand offset at a time, seconds.
using Motion = std::function<HandOffset(double)>;

// Smooth from `a` to `b` between t0 and t1.
HandOffset between(const HandOffset& a, const HandOffset& b, double t0, double t1, double t) {
    const double u = t <= t0 ? 0 : t >= t1 ? 1 : (t - t0) / (t1 - t0);
    const float s = static_cast<float>(u * u * (3 - 2 * u));
    return HandOffset{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.reach + (b.reach - a.reach) * s};
}

const HandOffset kAim{0.05f, -0.1f, 0.30f};
const HandOffset kPushed{0.05f, -0.1f, 0.42f};

struct PressCase {
    const char* name;
    Motion motion;
    double seconds;
    int downs, ups;
    double firstDown;  // seconds, -1 when none expected; within one frame
};

struct Events {
    int downs = 0, ups = 0;
    double firstDown = -1;
};

Events play(const Motion& motion, double seconds) {
    PressDetector detector{InteractionSettings()};
    Events e;
    for (int i = 0; i * kFrameTime <= seconds; ++i) {
        const double t = i * kFrameTime;
        const PressDetector::Result r = detector.update(t, true, motion(t));
        if (r.down && e.downs++ == 0) e.firstDown = t;
        e.ups += r.up;
    }
    return e;
}

class PressDetection : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressDetection, ButtonEvents) {
    const PressCase& c = GetParam();
    const Events e = play(c.motion, c.seconds);
    EXPECT_EQ(e.downs, c.downs);
    EXPECT_EQ(e.ups, c.ups);
    if (c.firstDown >= 0) {
        EXPECT_NEAR(e.firstDown, c.firstDown, 1.01 * kFrameTime);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressDetection,
    ::testing::Values(
        // 12 cm in 0.3 s from 1.0 s; 8 cm are reached at u = 0.61 of the smoothstep, 1.16 s.
        PressCase{"push_and_pull_back",
                  [](double t) { return t < 1.6 ? between(kAim, kPushed, 1.0, 1.3, t) : between(kPushed, kAim, 1.6, 1.9, t); },
                  2.5, 1, 1, 1.167},
        PressCase{"push_and_hold",
                  [](double t) { return between(kAim, kPushed, 1.0, 1.3, t); }, 3.0, 1, 0, 1.167},
        PressCase{"two_pushes",
                  [](double t) {
                      if (t < 1.6) return between(kAim, kPushed, 1.0, 1.3, t);
                      if (t < 2.5) return between(kPushed, kAim, 1.6, 1.9, t);
                      return t < 3.1 ? between(kAim, kPushed, 2.5, 2.8, t) : between(kPushed, kAim, 3.1, 3.4, t);
                  },
                  4.0, 2, 2, 1.167},
        PressCase{"still_hand", [](double) { return kAim; }, 3.0, 0, 0, -1},
        PressCase{"too_short", [](double t) { return between(kAim, HandOffset{0.05f, -0.1f, 0.36f}, 1.0, 1.3, t); },
                  2.5, 0, 0, -1},
        PressCase{"too_slow", [](double t) { return between(kAim, kPushed, 1.0, 3.0, t); }, 3.5, 0, 0, -1},
        // Raising the arm to point moves the hand forward by 20 cm, but up by 30 cm.
        PressCase{"raising_the_arm",
                  [](double t) { return between(HandOffset{0.05f, -0.4f, 0.2f}, HandOffset{0.05f, -0.1f, 0.4f}, 1.0, 1.4, t); },
                  2.0, 0, 0, -1},
        // A sweep across the zone while the arm stretches a little.
        PressCase{"sweep_sideways",
                  [](double t) { return between(HandOffset{-0.1f, -0.1f, 0.3f}, HandOffset{0.3f, -0.1f, 0.4f}, 1.0, 1.3, t); },
                  2.0, 0, 0, -1},
        // From a hanging hand: not in front of the body, no press.
        PressCase{"from_hanging_hand",
                  [](double t) { return between(HandOffset{0.05f, -0.55f, 0.02f}, HandOffset{0.05f, -0.5f, 0.14f}, 1.0, 1.3, t); },
                  2.0, 0, 0, -1},
        // A push that began from a reading 4 cm too low still lets go on the way back
        // (the button stayed down for good when the release was measured from there).
        PressCase{"low_reading_before_push",
                  [](double t) {
                      if (t > 0.95 && t < 1.0) return HandOffset{0.05f, -0.1f, 0.26f};
                      return t < 1.6 ? between(kAim, kPushed, 1.0, 1.3, t) : between(kPushed, kAim, 1.6, 1.9, t);
                  },
                  2.5, 1, 1, -1}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(PressDetection, LosingTheHandLetsGo) {
    PressDetector detector{InteractionSettings()};
    int i = 0;
    for (; i * kFrameTime < 2.0 && !detector.pressed(); ++i)
        detector.update(i * kFrameTime, true, between(kAim, kPushed, 1.0, 1.3, i * kFrameTime));
    ASSERT_TRUE(detector.pressed());
    const PressDetector::Result lost = detector.update(i * kFrameTime, false, HandOffset{});
    EXPECT_TRUE(lost.up);
    EXPECT_FALSE(detector.pressed());
    EXPECT_FALSE(detector.update((i + 1) * kFrameTime, true, kPushed).down) << "a new push needs a new start";
}

TEST(PressDetection, ProgressGrowsWithThePush) {
    PressDetector detector{InteractionSettings()};
    float last = 0;
    for (int i = 0; i * kFrameTime < 1.2; ++i) {
        const PressDetector::Result r = detector.update(i * kFrameTime, true, between(kAim, kPushed, 1.0, 1.3, i * kFrameTime));
        EXPECT_GE(r.progress, last - 1e-6f) << i;
        last = r.progress;
    }
    EXPECT_GT(last, 0.4f);
    EXPECT_LT(last, 1.0f);
}

}  // namespace
