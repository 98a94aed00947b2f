// The whole pointer pipeline on scripted bodies: a click lands where the pointer
// rested, a drag moves, a change of hand or user eases over, losing the hand
// lets go of the button, and hands at the sides move nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BodyScript.h"
#include "PointerSteering.h"

namespace {

using interactiontest::bodyAt;
using interactiontest::kFrameTime;

const ScreenRect kMonitor{0, 0, 1920, 1080};
const HandOffset kDown{0.02f, -0.6f, 0.02f};

HandOffset mix(const HandOffset& a, const HandOffset& b, double t0, double t1, double t) {
    const double u = t <= t0 ? 0 : t >= t1 ? 1 : (t - t0) / (t1 - t0);
    const float s = static_cast<float>(u * u * (3 - 2 * u));
    return HandOffset{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.reach + (b.reach - a.reach) * s};
}

HandOffset pushed(const HandOffset& h, float by) { return HandOffset{h.x, h.y, h.reach + by}; }

struct Step {
    int frame;
    SteeringOutput out;
};

// Runs a script of body frames; a few mm of noise on every hand reading.
std::vector<Step> run(const std::function<BodyFrame(int)>& script, int frames,
                      const InteractionSettings& settings = InteractionSettings()) {
    PointerSteering steering(settings);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-3, 3);
    std::vector<Step> steps;
    for (int i = 0; i < frames; ++i) {
        BodyFrame body = script(i);
        for (ArmJoints* arm : {&body.left, &body.right})
            arm->hand.set(arm->hand.x + noise(random), arm->hand.y + noise(random), arm->hand.z + noise(random));
        steps.push_back(Step{i, steering.update(body, kMonitor)});
    }
    return steps;
}

struct Clicks {
    std::vector<ScreenPoint> downs, ups;
};

Clicks clicksOf(const std::vector<Step>& steps) {
    Clicks c;
    for (const Step& s : steps) {
        if (s.out.buttonDown) c.downs.push_back(s.out.pointer);
        if (s.out.buttonUp) c.ups.push_back(s.out.pointer);
    }
    return c;
}

float distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

const HandOffset kAim{0.05f, -0.1f, 0.3f};

// Root mean square distance of the pointer from its mean over steps [from, to), px;
// -1 when a hand did not steer all along.
double jitterOf(const std::vector<Step>& steps, int from, int to) {
    double sx = 0, sy = 0, sxx = 0, syy = 0;
    for (int i = from; i < to; ++i) {
        if (!steps[i].out.steering) return -1;
        const ScreenPoint p = steps[i].out.pointer;
        sx += p.x, sy += p.y, sxx += double(p.x) * p.x, syy += double(p.y) * p.y;
    }
    const double n = to - from;
    return std::sqrt(std::max(0.0, (sxx - sx * sx / n + syy - sy * sy / n) / n));
}

TEST(PointerSteering, StillHandGivesAStillPointer) {
    const auto steps = run([](int i) { return bodyAt(i, kAim); }, 120);
    // Root mean square distance from the mean over the last two seconds.
    EXPECT_GE(jitterOf(steps, 60, 120), 0.0) << "steering all along";
    EXPECT_LT(jitterOf(steps, 60, 120), 1.0) << "px RMS; 3 mm of noise is 11 px unfiltered";
    const float arm = armLength(bodyAt(0, kAim).right);
    const ScreenPoint expected = mapZoneToMonitor(zoneFor(InteractionSettings(), Hand::Right, arm), kAim, kMonitor);
    EXPECT_LT(distance(steps.back().out.pointer, expected), kStillBand + 1) << "within the still band";
}

// A still hand as the tracker reads it: scattered by about a centimetre sideways and
// half that up and down (45 and 20 px on the monitor): the pointer stays still.
TEST(PointerSteering, StillHandTheTrackerScattersGivesAStillPointer) {
    std::mt19937 random(5);
    std::normal_distribution<float> sideways(0, 0.012f), upDown(0, 0.006f);
    std::vector<HandOffset> readings(150);
    for (HandOffset& r : readings) r = HandOffset{kAim.x + sideways(random), kAim.y + upDown(random), kAim.reach};
    const auto steps = run([&](int i) { return bodyAt(i, readings[i]); }, 150);
    EXPECT_GE(jitterOf(steps, 90, 150), 0.0) << "steering all along";
    EXPECT_LT(jitterOf(steps, 90, 150), 1.0) << "px RMS over the last two seconds";
}

// A fast move across the zone (30 cm in a quarter of a second): the pointer gets
// 90 % of the way there less than 100 ms after the hand does.
TEST(PointerSteering, AFastMoveIsNotLagged) {
    const HandOffset from{-0.10f, -0.1f, 0.3f}, to{0.20f, -0.1f, 0.3f};
    const double start = 2.0, end = 2.25;
    const auto steps = run([&](int i) { return bodyAt(i, mix(from, to, start, end, i * kFrameTime)); }, 110);
    const float arm = armLength(bodyAt(0, from).right);
    const Zone zone = zoneFor(InteractionSettings(), Hand::Right, arm);
    const float a = mapZoneToMonitor(zone, from, kMonitor).x, b = mapZoneToMonitor(zone, to, kMonitor).x;
    const float mark = a + 0.9f * (b - a);
    double handThere = -1, pointerThere = -1;
    for (const Step& s : steps) {
        const double t = s.frame * kFrameTime;
        if (handThere < 0 && mapZoneToMonitor(zone, mix(from, to, start, end, t), kMonitor).x >= mark) handThere = t;
        if (pointerThere < 0 && t >= start && s.out.pointer.x >= mark) pointerThere = t;
    }
    ASSERT_GE(handThere, 0);
    ASSERT_GE(pointerThere, 0) << "the pointer never got there";
    EXPECT_LT(pointerThere - handThere, 0.1) << "s behind the hand";
}

TEST(PointerSteering, ClickLandsWhereThePointerRested) {
    // Rest 2 s, push 12 cm in 0.3 s, hold 0.3 s, pull back.
    const auto script = [](int i) {
        const double t = i * kFrameTime;
        return bodyAt(i, t < 2.6 ? mix(kAim, pushed(kAim, 0.12f), 2.0, 2.3, t) : mix(pushed(kAim, 0.12f), kAim, 2.6, 2.9, t));
    };
    const auto steps = run(script, 110);
    const Clicks c = clicksOf(steps);
    ASSERT_EQ(c.downs.size(), 1u);
    ASSERT_EQ(c.ups.size(), 1u);
    const ScreenPoint rest = steps[59].out.pointer;
    EXPECT_LT(distance(c.downs[0], rest), 2.0f);
    EXPECT_LT(distance(c.ups[0], c.downs[0]), 0.5f) << "held while pressed";
    EXPECT_EQ(steps.back().out.clicks, 1);
    EXPECT_FALSE(steps.back().out.pressed);
}

TEST(PointerSteering, PushedHandThatMovesDrags) {
    // Press, then 15 cm to the right while pushed, then pull back.
    const HandOffset start = pushed(kAim, 0.12f), end{kAim.x + 0.15f, kAim.y, kAim.reach + 0.12f};
    const auto script = [&](int i) {
        const double t = i * kFrameTime;
        if (t < 2.5) return bodyAt(i, mix(kAim, start, 2.0, 2.3, t));
        if (t < 3.5) return bodyAt(i, mix(start, end, 2.5, 3.2, t));
        return bodyAt(i, mix(end, HandOffset{end.x, end.y, kAim.reach}, 3.5, 3.8, t));
    };
    const auto steps = run(script, 140);
    const Clicks c = clicksOf(steps);
    ASSERT_EQ(c.downs.size(), 1u);
    ASSERT_EQ(c.ups.size(), 1u);
    const float zoneWidthPx = 1919.0f / 0.5f;  // px per metre of the reference zone
    EXPECT_NEAR(c.ups[0].x - c.downs[0].x, 0.15f * zoneWidthPx, 40.0f);
    EXPECT_NEAR(c.ups[0].y, c.downs[0].y, 20.0f);
}

TEST(PointerSteering, ChangingHandsEasesOver) {
    // The right hand steers on the left of the zone; the left hand comes up nearer
    // on the right and the right hand drops.
    const HandOffset rightAim{-0.1f, -0.1f, 0.3f}, leftAim{0.05f, -0.25f, 0.45f};
    const auto script = [&](int i) {
        const double t = i * kFrameTime;
        return bodyAt(i, mix(rightAim, kDown, 2.0, 2.2, t), mix(kDown, leftAim, 1.6, 2.0, t));
    };
    const auto steps = run(script, 100);
    ASSERT_EQ(steps[50].out.hand, Hand::Right);
    ASSERT_EQ(steps.back().out.hand, Hand::Left);
    float largestStep = 0;
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i].out.steering && steps[i - 1].out.steering)
            largestStep = std::max(largestStep, distance(steps[i].out.pointer, steps[i - 1].out.pointer));
    const float jump = distance(steps[50].out.pointer, steps.back().out.pointer);
    EXPECT_GT(jump, 400.0f);
    EXPECT_LT(largestStep, jump / 4) << "no jump: over a few frames";
}

TEST(PointerSteering, ChangingUsersEasesOver) {
    const auto script = [](int i) {
        return i < 40 ? bodyAt(i, HandOffset{-0.1f, -0.1f, 0.3f}) : bodyAt(i, HandOffset{0.3f, 0.0f, 0.3f}, kDown, 2);
    };
    const auto steps = run(script, 70);
    EXPECT_LT(distance(steps[40].out.pointer, steps[39].out.pointer), 250.0f);
    EXPECT_GT(distance(steps[69].out.pointer, steps[39].out.pointer), 1000.0f);
}

struct LossCase {
    const char* name;
    int lostFrames;
    bool letsGo;
};

class PressedHandLost : public ::testing::TestWithParam<LossCase> {};

TEST_P(PressedHandLost, LetsGoOnlyAfterTheGraceTime) {
    const LossCase& c = GetParam();
    const auto script = [&](int i) {
        BodyFrame body = bodyAt(i, mix(kAim, pushed(kAim, 0.12f), 1.0, 1.3, i * kFrameTime));
        if (i >= 50 && i < 50 + c.lostFrames) body.tracked = false;
        return body;
    };
    const auto steps = run(script, 50 + c.lostFrames + 5);
    const Clicks clicks = clicksOf(steps);
    ASSERT_EQ(clicks.downs.size(), 1u);
    EXPECT_EQ(clicks.ups.size(), c.letsGo ? 1u : 0u);
    EXPECT_EQ(steps.back().out.pressed, !c.letsGo);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressedHandLost,
                         ::testing::Values(LossCase{"a_few_frames", 5, false}, LossCase{"for_good", 30, true}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// The steering hand unlocated for three frames while the other hand happens to be
// held out: the pointer waits for the steering hand instead of jumping to the other.
TEST(PointerSteering, AHandLostForAMomentIsWaitedFor) {
    const auto script = [](int i) {
        BodyFrame body = bodyAt(i, HandOffset{-0.1f, -0.1f, 0.3f}, HandOffset{0.25f, -0.1f, 0.3f});
        if (i < 40) body.left.located = false;
        if (i >= 40 && i < 43) body.right.located = false;
        return body;
    };
    const auto steps = run(script, 60);
    ASSERT_EQ(steps[39].out.hand, Hand::Right);
    for (int i = 40; i < 60; ++i) {
        EXPECT_EQ(steps[i].out.hand, Hand::Right) << i;
        EXPECT_LT(distance(steps[i].out.pointer, steps[39].out.pointer), 5.0f) << i;
    }
}

// What the tracker does to a hand that must not fool the press: a hand held still
// whose reach the tracker gets wrong for a while, or a push during which the
// skeleton swaps the hands' names for a few frames.
struct TrackerFaultCase {
    const char* name;
    std::function<BodyFrame(int)> script;
    size_t clicks;
};

class TrackerFaults : public ::testing::TestWithParam<TrackerFaultCase> {};

TEST_P(TrackerFaults, DoNotFoolThePress) {
    const TrackerFaultCase& c = GetParam();
    const auto steps = run(c.script, 120);
    EXPECT_EQ(clicksOf(steps).downs.size(), c.clicks);
    for (const Step& s : steps) EXPECT_EQ(s.out.hand, Hand::Right) << s.frame;
}

// The still hand's reach read 12 cm short for a second (a hand in front of the
// chest), then right again: the tracker catching up is no push.
BodyFrame reachCatchesUp(int i) {
    return bodyAt(i, i >= 30 && i < 60 ? pushed(kAim, -0.12f) : kAim);
}

// The still hand seen only loosely (confidence 0.5) for half a second, drifting
// 12 cm towards the screen and back: no push.
BodyFrame unsureDrift(int i) {
    const float drift = i >= 30 && i < 45 ? 0.12f * std::sin(3.14159f * (i - 30) / 15.0f) : 0.0f;
    BodyFrame body = bodyAt(i, pushed(kAim, drift));
    if (drift > 0) body.right.handConfidence = 0.5f;
    return body;
}

// A push of 12 cm in 0.3 s, the hands' names swapped in its middle for five frames.
BodyFrame pushWithNamesSwapped(int i) {
    const double t = i * kFrameTime;
    BodyFrame body = bodyAt(i, t < 2.6 ? mix(kAim, pushed(kAim, 0.12f), 2.0, 2.3, t)
                                       : mix(pushed(kAim, 0.12f), kAim, 2.6, 2.9, t));
    if (i >= 63 && i < 68) std::swap(body.right.hand, body.left.hand);
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackerFaults,
    ::testing::Values(TrackerFaultCase{"reach_catches_up", reachCatchesUp, 0},
                      TrackerFaultCase{"unsure_readings_drift_forward", unsureDrift, 0},
                      TrackerFaultCase{"push_with_names_swapped", pushWithNamesSwapped, 1}),
    [](const ::testing::TestParamInfo<TrackerFaultCase>& info) { return std::string(info.param.name); });

TEST(PointerSteering, HandsAtTheSidesMoveNothing) {
    // Walking: both hands hanging, swinging a little.
    const auto script = [](int i) {
        const float swing = 0.08f * std::sin(static_cast<float>(i) * 0.3f);
        return bodyAt(i, HandOffset{0.02f, -0.6f, swing}, HandOffset{-0.02f, -0.6f, -swing});
    };
    for (const Step& s : run(script, 150)) {
        EXPECT_FALSE(s.out.steering) << s.frame;
        EXPECT_FALSE(s.out.buttonDown) << s.frame;
    }
}

TEST(PointerSteering, DwellClicksWhenAskedFor) {
    InteractionSettings settings;
    settings.dwellTime = 1.0f;
    const auto steps = run([](int i) { return bodyAt(i, kAim); }, 120, settings);
    const Clicks c = clicksOf(steps);
    ASSERT_EQ(c.downs.size(), 1u);
    ASSERT_EQ(c.ups.size(), 1u);
    EXPECT_EQ(steps.back().out.clicks, 1);
    EXPECT_EQ(clicksOf(run([](int i) { return bodyAt(i, kAim); }, 120)).downs.size(), 0u) << "off by default";
}

}  // namespace

namespace {

struct CornerCase {
    const char* name;
    HandOffset beyond;  // 5 cm past the default zone's corner, right hand
    float x, y;
};

class ZoneCorners : public ::testing::TestWithParam<CornerCase> {};

// A hand held just beyond a corner of the zone puts the pointer on the monitor's
// corner within a second: the slow filter and the still band must not keep it off.
TEST_P(ZoneCorners, AreReached) {
    const CornerCase& c = GetParam();
    const auto steps = run([&](int i) { return bodyAt(i, mix(kAim, c.beyond, 0.5, 1.0, i * kFrameTime)); }, 60);
    EXPECT_FLOAT_EQ(steps.back().out.pointer.x, c.x);
    EXPECT_FLOAT_EQ(steps.back().out.pointer.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneCorners,
                         ::testing::Values(CornerCase{"top_left", {-0.2f, 0.075f, 0.3f}, 0, 0},
                                           CornerCase{"top_right", {0.4f, 0.075f, 0.3f}, 1919, 0},
                                           CornerCase{"bottom_right", {0.4f, -0.375f, 0.3f}, 1919, 1079},
                                           CornerCase{"bottom_left", {-0.2f, -0.375f, 0.3f}, 0, 1079}),
                         [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

}  // namespace
