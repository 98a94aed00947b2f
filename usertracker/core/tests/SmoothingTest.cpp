// Smoothing: the 1-euro filter calms a still hand and follows a moving one, and the
// tracker's setSmoothing applies it to the joints.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "OneEuroFilter.h"
#include "Renderer.h"
#include "usertracker/Tracker.h"

namespace {

using usertracker::OneEuroFilter;

// Checks smoothing at two levels: the filter alone on made-up numbers, then a whole tracker on
// rendered depth. The filter gets a noisy constant and a steady ramp, which measure the calming
// and the lag that have to be traded against each other. The tracker test feeds the same frames to
// two trackers, one of them smoothed, and compares how far the hand jumps between frames. This
// step stands for 30 frames a second.
constexpr float kDt = 1.0f / 30.0f;

// Measured about zero, not about the mean, so callers pass deviations or step lengths. It needs at
// least one value, as an empty vector would give 0 / 0.
float rms(const std::vector<float>& v) {
    double s = 0;
    for (float x : v) s += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(s / v.size()));
}

struct FilterCase {
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // In the 1-euro filter the cutoff grows from minCutoffHz with speed, by the factor beta: a low
    // minimum calms a still hand, beta limits the lag of a moving one.
    float minCutoffHz, beta;
    float maxStillShare;  // remaining jitter of a still hand, share of the raw jitter
    float maxLagMm;       // behind a hand moving at 1 m/s, after half a second
};

class OneEuro : public ::testing::TestWithParam<FilterCase> {};

TEST_P(OneEuro, CalmsStillAndFollowsMoving) {
    const FilterCase& c = GetParam();
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 8.0f);  // mm
    // Two filters, because each carries its past values along and the two signals must not mix.
    OneEuroFilter still, moving;
    still.configure(c.minCutoffHz, c.beta);
    moving.configure(c.minCutoffHz, c.beta);
    std::vector<float> raw, filtered;
    float lag = 0;
    for (int f = 0; f < 90; ++f) {
        const float n = noise(rng);
        const float out = still.filter(500.0f + n, kDt);
        // The first 30 frames let the filter settle; 60 samples remain, raw and filtered from the
        // same frames.
        if (f >= 30) {
            raw.push_back(n);
            filtered.push_back(out - 500.0f);
        }
        const float position = 1000.0f * f * kDt;  // 1 m/s
        const float followed = moving.filter(position, kDt);
        // By frame 45 the ramp has run for 1.5 s and stands at 1500 mm.
        if (f == 45) lag = position - followed;
    }
    EXPECT_LT(rms(filtered), c.maxStillShare * rms(raw));
    EXPECT_LT(std::fabs(lag), c.maxLagMm);
}

// Beta stays the same while the minimum cutoff falls from 3 to 0.3 Hz, so the allowed jitter
// shrinks from 0.8 to 0.35 and the allowed lag grows from 15 to 40 mm.
INSTANTIATE_TEST_SUITE_P(Settings, OneEuro,
                         ::testing::Values(FilterCase{"Light", 3.0f, 0.01f, 0.8f, 15.0f},
                                           FilterCase{"Medium", 0.95f, 0.01f, 0.5f, 25.0f},
                                           FilterCase{"Strong", 0.3f, 0.01f, 0.35f, 40.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneEuro, FirstValuePassesAndBadStepsReset) {
    OneEuroFilter f;
    f.configure(1.0f, 0.01f);
    EXPECT_EQ(f.filter(42.0f, kDt), 42.0f);
    // With a past value the output is a blend, so it can't equal the input.
    EXPECT_NE(f.filter(100.0f, kDt), 100.0f);
    EXPECT_EQ(f.filter(7.0f, 0.0f), 7.0f);  // no time passed: start again from the value
}

// The same still, pointing person tracked twice side by side: raw and smoothed.
TEST(TrackerSmoothing, ReducesJitterOfAStillHand) {
    scenes::Scene scene;
    std::string error;
    ASSERT_TRUE(scenes::parseScene("duration 3\nseed 17\nroom width 6000 depth 5000 height 2700\nperson p height 1750\n"
                                   "key p 0 pos 0 3200 face 0 right point\n",
                                   "fixture", &scene, &error))
        << error;
    scenes::Renderer renderer(scene);
    usertracker::TrackerConfig smoothed;
    smoothed.smoothing = 0.7f;
    usertracker::Tracker trackers[2] = {usertracker::Tracker{usertracker::CameraModel{}},
                                        usertracker::Tracker{usertracker::CameraModel{}, smoothed}};
    std::vector<uint16_t> depth(static_cast<size_t>(renderer.width()) * renderer.height());
    std::vector<float> steps[2];
    usertracker::Vec3 last[2];
    for (int i = 0; i < renderer.frameCount(); ++i) {
        scenes::TruthFrame truth;
        renderer.renderFrame(i, depth.data(), nullptr, &truth);
        for (int k = 0; k < 2; ++k) {
            usertracker::Tracker& t = trackers[k];
            t.processFrame(depth.data(), truth.timestampUs);
            // Takes each tracker through calibration by its own events. Without the startTracking
            // call no hand would be sampled.
            for (const auto& e : t.drainEvents()) {
                if (e.kind == usertracker::TrackerEvent::Kind::NewUser) t.requestCalibration(e.user, true);
                if (e.kind == usertracker::TrackerEvent::Kind::CalibrationEnd && e.success) t.startTracking(e.user);
            }
            const auto users = t.users();
            if (users.size() != 1 || !t.isTracking(users[0])) continue;
            const usertracker::Vec3 hand = t.joint(users[0], usertracker::Joint::RightHand).position;
            // The person stands still, so any step is jitter. The previous position is stored in
            // earlier frames too, giving the first counted step something to start from.
            if (i > 30) steps[k].push_back(std::hypot(hand.x - last[k].x, hand.y - last[k].y, hand.z - last[k].z));
            last[k] = hand;
        }
    }
    ASSERT_GT(steps[0].size(), 40u);
    // Equal counts show that both trackers followed the hand for the same number of frames, which
    // keeps the comparison fair.
    ASSERT_EQ(steps[0].size(), steps[1].size());
    EXPECT_GT(rms(steps[0]), 0.0f) << "the sensor noise should move the raw hand";
    EXPECT_LT(rms(steps[1]), 0.6f * rms(steps[0]));
}

}  // namespace
