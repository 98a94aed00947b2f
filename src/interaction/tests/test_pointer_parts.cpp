// The pointer's smaller parts on tables of cases: which hand steers, easing over
// to a new hand, the 1-euro filter, glitch rejection and the dwell click.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "BodyScript.h"
#include "DwellDetector.h"
#include "HandChoice.h"
#include "HandTrack.h"
#include "InteractionSettings.h"
#include "OneEuroFilter.h"

namespace {

using interactiontest::bodyAt;
using interactiontest::kFrameTime;

// Tests the pointer's building blocks one at a time, without a display: the choice of hand, the
// ease to a new target, the smoothing filter, the glitch check and the dwell click. The parts that
// depend on time get it as an argument, a frame index times kFrameTime in most tests, so results
// do not hang on the machine's speed. These parts remember earlier samples, so each test builds
// its own object and feeds it in time order.
struct ChoiceCase {
    const char* name;
    float leftReach, rightReach;  // < 0: not located
    std::optional<Hand> current, expected;
};

class SteeringHand : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SteeringHand, IsChosen) {
    const ChoiceCase& c = GetParam();
    // "forward_but_hanging": the right hand 0.3 m forward but 0.5 m below the shoulder.
    const float rightY = std::string(c.name) == "forward_but_hanging" ? -0.5f : -0.1f;
    // A reach of -1 only marks a hand as not located, so it is raised to 0 before it becomes a
    // joint position; the located flags set below carry the marker instead.
    BodyFrame body = bodyAt(0, HandOffset{0.1f, rightY, std::max(c.rightReach, 0.0f)},
                            HandOffset{-0.1f, -0.1f, std::max(c.leftReach, 0.0f)});
    body.left.located = c.leftReach >= 0;
    body.right.located = c.rightReach >= 0;
    EXPECT_EQ(chooseSteeringHand(body, -1, c.current), c.expected);
}

// kNone is an empty optional: as the current hand it means that none steers yet, as the expected
// one that none is chosen.
const std::optional<Hand> kNone, kLeft = Hand::Left, kRight = Hand::Right;

INSTANTIATE_TEST_SUITE_P(
    Cases, SteeringHand,
    ::testing::Values(ChoiceCase{"both_down", 0.02f, 0.05f, kNone, kNone},
                      ChoiceCase{"right_raised", 0.02f, 0.3f, kNone, kRight},
                      ChoiceCase{"left_raised", 0.3f, 0.02f, kNone, kLeft},
                      ChoiceCase{"nearer_wins", 0.3f, 0.35f, kNone, kRight},
                      ChoiceCase{"equal_reach_right", 0.3f, 0.3f, kNone, kRight},
                      ChoiceCase{"current_keeps_within_margin", 0.36f, 0.3f, kRight, kRight},
                      ChoiceCase{"other_takes_over_beyond_margin", 0.4f, 0.3f, kRight, kLeft},
                      ChoiceCase{"current_lowered", 0.3f, 0.05f, kRight, kLeft},
                      ChoiceCase{"raised_but_not_located", 0.3f, -1, kNone, kLeft},
                      ChoiceCase{"forward_but_hanging", 0.02f, 0.3f, kNone, kNone},
                      ChoiceCase{"nothing_located", -1, -1, kRight, kNone}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(PointerEase, CarriesThePointerOverWithoutAJump) {
    // The 8 is the number of apply() calls the ease lasts, which the loop below matches.
    PointerEase ease(8);
    const ScreenPoint shown{100, 100}, target{900, 500};
    ease.start(shown, target);
    ScreenPoint last = shown;
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_TRUE(ease.active());
        const ScreenPoint p = ease.apply(target);
        // The way is hypot(800, 400), about 894 px, so an even share is about 112 px a frame, plus
        // 1 px of slack. An ease that starts and ends slowly would have to go faster in the middle
        // and break this bound.
        EXPECT_LE(std::hypot(p.x - last.x, p.y - last.y), std::hypot(800.0f, 400.0f) / 8 + 1) << frame;
        // Strictly greater, so the very first apply() must already leave the shown point.
        EXPECT_GT(p.x, last.x) << frame;
        last = p;
    }
    EXPECT_FALSE(ease.active());
    const ScreenPoint settled = ease.apply(target);
    EXPECT_FLOAT_EQ(settled.x, target.x);
    EXPECT_FLOAT_EQ(settled.y, target.y);
}

// Still noise, a step and a ramp through the filter with the default settings.
struct FilterCase {
    const char* name;
    float minCutoff, beta;
    float noise;             // px, uniform +-
    float rampSpeed;         // px/s
    float maxStillSpread;    // px, of the last second of the still part
    float maxLag;            // s, the ramp's lag behind the input at its end
};

class OneEuro : public ::testing::TestWithParam<FilterCase> {};

TEST_P(OneEuro, SteadyWhenStillAndQuickWhenFast) {
    const FilterCase& c = GetParam();
    OneEuroFilter filter(c.minCutoff, c.beta);
    // A fixed seed makes a failure repeatable. How the distribution turns the generator's bits
    // into floats is up to the standard library, though, so the limits in the table need some
    // slack.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-c.noise, c.noise);
    float low = 1e9f, high = -1e9f;
    // The index lives outside both loops so that the ramp carries on from the still part's last
    // time stamp; starting again at 0 would send the filter's time backwards.
    int i = 0;
    for (; i * kFrameTime < 3.0; ++i) {
        const float v = filter.filter(500 + noise(random), i * kFrameTime);
        // The first two seconds are left out to let the filter settle; only the rest counts
        // towards the spread.
        if (i * kFrameTime > 2.0) low = std::min(low, v), high = std::max(high, v);
    }
    EXPECT_LT(high - low, c.maxStillSpread);
    float input = 500, output = 500;
    for (int k = 0; k < 10; ++k, ++i) {
        // The k + 1 puts the first ramp sample one frame along the ramp, since the still part
        // ended one frame earlier.
        input = 500 + c.rampSpeed * static_cast<float>((k + 1) * kFrameTime);
        output = filter.filter(input, i * kFrameTime);
    }
    // Dividing the gap in px by the speed in px/s gives the lag in seconds: at 6000 px/s, 600 px
    // behind is 0.1 s.
    EXPECT_LT((input - output) / c.rampSpeed, c.maxLag);
}

// The first case reads its cutoff and beta from InteractionSettings, so changed defaults are held
// to the same limits.
INSTANTIATE_TEST_SUITE_P(Cases, OneEuro,
                         ::testing::Values(FilterCase{"default_settings", InteractionSettings().filterMinCutoff,
                                                      InteractionSettings().filterBeta, 3, 6000, 1.5f, 0.1f},
                                           FilterCase{"steadier", 0.1f, 0.005f, 3, 6000, 1.0f, 0.1f}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(OneEuro, SpeedTermCutsTheLag) {
    // Both share the cutoff of 0.3 and differ only in beta, so the gap at the end comes from the
    // speed term alone. The input climbs 200 a frame to 1800.
    OneEuroFilter quick(0.3f, 0.004f), slow(0.3f, 0.0f);
    float q = 0, s = 0;
    for (int i = 0; i < 10; ++i) {
        q = quick.filter(i * 200.0f, i * kFrameTime);
        s = slow.filter(i * 200.0f, i * kFrameTime);
    }
    EXPECT_GT(q, s + 300);
}

TEST(OneEuro, FirstSamplePassesAndRepeatedTimeChangesNothing) {
    OneEuroFilter filter(1, 0);
    EXPECT_FLOAT_EQ(filter.filter(42, 1.0), 42);
    // The time stamp is the same as before, so no time has passed and the output must stay at 42
    // however far the input is.
    EXPECT_FLOAT_EQ(filter.filter(1000, 1.0), 42);
    filter.reset(7, 2.0);
    // Had reset() kept the old 42, this output would be drawn towards it instead of being exactly
    // 7.
    EXPECT_FLOAT_EQ(filter.filter(7, 2.1), 7);
}

struct TrackCase {
    const char* name;
    std::vector<HandOffset> readings;  // after a start at (0, -0.1, 0.3)
    const char* verdicts;              // per reading: s skipped, a accepted, j accepted after a jump
};

class HandTrackGlitches : public ::testing::TestWithParam<TrackCase> {};

TEST_P(HandTrackGlitches, SkipsWhatJumps) {
    const TrackCase& c = GetParam();
    HandTrack track;
    track.reset(HandOffset{0, -0.1f, 0.3f}, 0);
    std::string verdicts;
    for (size_t i = 0; i < c.readings.size(); ++i) {
        // The track starts at time 0, so reading 0 is stamped one frame later. The last argument
        // is the confidence, full here and 0.5 in the unsure test below.
        const HandTrack::Verdict v = track.accept(c.readings[i], (i + 1) * kFrameTime, 1.0f);
        verdicts += !v.accepted ? 's' : v.jumped ? 'j' : 'a';
    }
    EXPECT_EQ(verdicts, c.verdicts);
}

const HandOffset kHere{0.01f, -0.1f, 0.3f}, kGlitch{0.05f, -0.3f, 0.1f}, kMoved{0.2f, -0.1f, 0.3f};

// From the start point kHere is 1 cm away, kMoved 20 cm and kGlitch about 29 cm. In real_jump the
// first kMoved is skipped, the second confirms it and counts as the jump, and the third is
// ordinary. In the last case kGlitch and kMoved lie about 32 cm apart and never confirm each
// other, yet the fifth reading is taken: skipping has a limit, so the track cannot stay stuck.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandTrackGlitches,
    ::testing::Values(TrackCase{"steady", {kHere, kHere}, "aa"},
                      TrackCase{"one_glitch", {kGlitch, kHere}, "sa"},
                      // Two readings that agree are the hand, wherever it went; the
                      // press detector learns that the track jumped.
                      TrackCase{"real_jump", {kMoved, kMoved, kMoved}, "sja"},
                      TrackCase{"glitches_that_disagree", {kGlitch, kMoved, kGlitch, kMoved, kGlitch}, "ssssj"}),
    [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// The press detector's reading moves only with readings the tracker is sure of.
TEST(HandTrack, UnsureReadingsDoNotMoveThePressReading) {
    HandTrack track;
    track.reset(kHere, 0);
    for (int i = 1; i <= 10; ++i) {
        // Each reading is only 1 cm from the one before, as small a step as the steady case
        // accepts, so the glitch check stays out of the way and only the confidence of 0.5
        // matters.
        const HandTrack::Verdict v = track.accept(HandOffset{kHere.x, kHere.y, kHere.reach + 0.01f * i}, i * kFrameTime, 0.5f);
        EXPECT_TRUE(v.accepted) << i;
        EXPECT_FALSE(v.pressSample) << i;
    }
    // The readings have reached 0.4 m by now, while the smoothed reach must still be the 0.3 m of
    // the reset.
    EXPECT_FLOAT_EQ(track.smoothed().reach, kHere.reach);
}

struct DwellCase {
    const char* name;
    float dwellTime;
    float wobble;  // px, a circle the pointer moves on
    int clicks;    // over 4 s
};

class Dwell : public ::testing::TestWithParam<DwellCase> {};

TEST_P(Dwell, ClicksOncePerDwell) {
    const DwellCase& c = GetParam();
    DwellDetector dwell(c.dwellTime);
    int clicks = 0;
    for (int i = 0; i * kFrameTime < 4.0; ++i) {
        // Half a radian a frame takes the pointer round the circle in about 13 frames, so it
        // passes through the whole wobble many times in 4 s.
        const float a = static_cast<float>(i) * 0.5f;
        clicks += dwell.update(i * kFrameTime, true, ScreenPoint{300 + c.wobble * std::cos(a), 300 + c.wobble * std::sin(a)}).click;
    }
    EXPECT_EQ(clicks, c.clicks);
}

// A still pointer has time for several dwells of 1 s but clicks once, so resting on does not
// repeat the click. A radius of 5 px still counts as resting, 40 px does not, and a dwell time of
// 0 turns clicking off.
INSTANTIATE_TEST_SUITE_P(Cases, Dwell,
                         ::testing::Values(DwellCase{"off", 0, 0, 0}, DwellCase{"still", 1.0f, 0, 1},
                                           DwellCase{"small_wobble", 1.0f, 5, 1},
                                           DwellCase{"moving", 1.0f, 40, 0}),
                         [](const ::testing::TestParamInfo<DwellCase>& info) { return std::string(info.param.name); });

TEST(Dwell, LeavingTheCircleArmsTheNextClick) {
    DwellDetector dwell(0.5f);
    int clicks = 0, i = 0;
    for (; i * kFrameTime < 1.0; ++i) clicks += dwell.update(i * kFrameTime, true, ScreenPoint{100, 100}).click;
    // The index runs on, so time continues while the pointer jumps 300 px. That starts a new
    // dwell, and its click comes within this second.
    for (; i * kFrameTime < 2.0; ++i) clicks += dwell.update(i * kFrameTime, true, ScreenPoint{400, 100}).click;
    for (; i * kFrameTime < 3.0; ++i) clicks += dwell.update(i * kFrameTime, false, ScreenPoint{400, 100}).click;
    EXPECT_EQ(clicks, 2) << "one per place; none while not steering";
}

}  // namespace
