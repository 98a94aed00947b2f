// Whatever the depth stream holds, the tracker neither crashes nor hangs nor hands
// out non-finite numbers, and its label map stays a valid full frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Harness.h"

namespace {

using usertracker::CameraModel;
using usertracker::Joint;
using usertracker::Tracker;
using usertracker::UserId;

// Feeds the tracker depth streams from constant values to random noise and checks what it reports
// after every frame. A case's fill writes one frame into a buffer the test reuses; the tracker
// processes it, its events are drained, client commands follow, and expectSaneOutputs then walks
// the labels, users and joints. The generator starts from a fixed seed, so a stream repeats from
// run to run. Further tests cover unusable camera values, a null frame, time running backwards,
// and out-of-range smoothing and profile settings.
struct StreamCase {
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<void(int frame, std::mt19937& rng, std::vector<uint16_t>& depth)> fill;
};

// A failed ASSERT leaves only this function, not the test that called it. That is enough to keep a
// null label map from being read, but the caller carries on with its next frame.
void expectSaneOutputs(const Tracker& tracker) {
    const CameraModel& cam = tracker.camera();
    const uint16_t* labels = tracker.labels();
    ASSERT_NE(labels, nullptr);
    // The size comes from the tracker's own camera, which can differ from the one it was
    // constructed with.
    for (int i = 0; i < cam.width * cam.height; ++i) ASSERT_LE(labels[i], usertracker::kMaxUsers) << i;
    const std::vector<UserId> users = tracker.users();
    ASSERT_LE(static_cast<int>(users.size()), usertracker::kMaxUsers);
    for (UserId id : users) {
        const usertracker::Vec3 c = tracker.centerOfMass(id);
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
        // Every joint of every listed user is asked for, whether or not the user is being tracked,
        // so the answer for an unknown joint must be finite too.
        for (int j = 0; j < usertracker::kJointCount; ++j) {
            const usertracker::JointEstimate e = tracker.joint(id, static_cast<Joint>(j));
            EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y) && std::isfinite(e.position.z));
            // Exact comparison works because 0, 0.5 and 1 have exact float representations.
            EXPECT_TRUE(e.confidence == 0.0f || e.confidence == 0.5f || e.confidence == 1.0f) << e.confidence;
            for (float m : e.orientation) EXPECT_TRUE(std::isfinite(m));
        }
    }
}

class Robustness : public ::testing::TestWithParam<StreamCase> {};

// Every client command is given every frame to every possible id, as a hostile client would.
TEST_P(Robustness, NeverBreaks) {
    CameraModel camera;
    Tracker tracker(camera);
    std::mt19937 rng(7);
    std::vector<uint16_t> depth(static_cast<size_t>(camera.width) * camera.height);
    for (int f = 0; f < 40; ++f) {
        GetParam().fill(f, rng, depth);
        tracker.processFrame(depth.data(), static_cast<uint64_t>(f) * 33333u);
        for (const auto& e : tracker.drainEvents()) {
            // Zero is the label for nobody, so no event may carry it.
            EXPECT_GE(e.user, 1);
            EXPECT_LE(e.user, usertracker::kMaxUsers);
        }
        // One id from 0 to 16 takes its turn per frame, whether or not such a user exists. Since
        // 17 is odd, the calibration flag flips at an id's next turn: id 1 gets false at frame 1
        // and true at frame 18.
        const UserId id = static_cast<UserId>(f % 17);
        tracker.requestCalibration(id, f % 2 == 0);
        tracker.startTracking(id);
        tracker.startPoseDetection(id);
        // The reset comes straight after the start commands for the same id, so the outputs are
        // also checked with those requests just cancelled.
        if (f % 5 == 0) tracker.reset(id);
        expectSaneOutputs(tracker);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Robustness,
    ::testing::Values(
        StreamCase{"AllZero", [](int, std::mt19937&, std::vector<uint16_t>& d) { std::fill(d.begin(), d.end(), 0); }},
        StreamCase{"Saturated", [](int, std::mt19937&, std::vector<uint16_t>& d) { std::fill(d.begin(), d.end(), 0xffff); }},
        StreamCase{"AtTheLargestDepth", [](int, std::mt19937&, std::vector<uint16_t>& d) { std::fill(d.begin(), d.end(), 10000); }},
        StreamCase{"UniformNoise",
                   [](int, std::mt19937& rng, std::vector<uint16_t>& d) {
                       // The cast keeps the low 16 bits, so any value from 0 to 65535 can turn up,
                       // including missing and out-of-range readings.
                       for (auto& v : d) v = static_cast<uint16_t>(rng());
                   }},
        StreamCase{"NoiseInRange",
                   [](int, std::mt19937& rng, std::vector<uint16_t>& d) {
                       // There are no zeros here, so unlike the full-range noise this stream has
                       // no holes.
                       std::uniform_int_distribution<int> z(400, 4500);
                       for (auto& v : d) v = static_cast<uint16_t>(z(rng));
                   }},
        StreamCase{"FlickeringBlocks",
                   [](int f, std::mt19937& rng, std::vector<uint16_t>& d) {
                       // Person-sized blocks at random places and depths, different every frame.
                       std::fill(d.begin(), d.end(), f % 3 ? 4000 : 0);
                       for (int b = 0; b < 6; ++b) {
                           // The offsets keep each block inside a 640 x 480 frame: columns end at
                           // 559 + 79 = 638 and rows at 299 + 179 = 478. The literal 640 used as
                           // row length ties this case to that width.
                           const int x0 = static_cast<int>(rng() % 560), y0 = static_cast<int>(rng() % 300);
                           // Depths run from 800 to 3799, always in front of the 4000 backdrop; on
                           // every third frame the backdrop is 0 instead.
                           const uint16_t z = static_cast<uint16_t>(800 + rng() % 3000);
                           for (int y = y0; y < y0 + 180; ++y)
                               for (int x = x0; x < x0 + 80; ++x) d[y * 640 + x] = z;
                       }
                   }},
        StreamCase{"PersonThenGarbage",
                   [](int f, std::mt19937& rng, std::vector<uint16_t>& d) {
                       fixture::Scene s;
                       s.people.push_back(fixture::standingPerson(0, 2500, 1750, fixture::Arm::Side, fixture::Arm::Down, -1000));
                       s.render(CameraModel{}, d.data());
                       // The first 20 frames show the person undisturbed, giving the tracker time
                       // to take up a user. After that about a quarter of the pixels are replaced
                       // by random 16-bit values.
                       if (f >= 20)
                           for (auto& v : d) v = rng() % 4 ? v : static_cast<uint16_t>(rng());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Robustness, NullFramesAndOddCamerasAreHarmless) {
    CameraModel odd;
    odd.width = 0;
    odd.height = -5;
    odd.fovH = std::nan("");
    odd.fovV = -1;
    odd.maxDepth = 0;
    // The constructor has to replace the unusable values, as the checks below read the camera back
    // from the tracker and not from odd.
    Tracker tracker(odd);
    EXPECT_GT(tracker.camera().width, 0);
    EXPECT_GT(tracker.camera().height, 0);
    EXPECT_TRUE(std::isfinite(tracker.camera().fovH));
    // No real frame has come before this one, so the label map must exist and be valid even then.
    tracker.processFrame(nullptr, 0);
    expectSaneOutputs(tracker);

    CameraModel small;
    small.width = 81;  // odd sizes leave half cells at the edges
    small.height = 61;
    Tracker smallTracker(small);
    std::vector<uint16_t> depth(81 * 61, 2000);
    // The last timestamp is 1000000 - 9 * 33333 = 700003, so the unsigned subtraction does not
    // wrap.
    for (int f = 0; f < 10; ++f) smallTracker.processFrame(depth.data(), 1000000u - f * 33333u);  // time runs back
    expectSaneOutputs(smallTracker);
}

TEST(Robustness, SmoothingAndProfilesAcceptAnyValue) {
    fixture::Harness h;
    fixture::Scene s;
    s.people.push_back(fixture::standingPerson(0, 2500, 1750, fixture::Arm::Side, fixture::Arm::Down, -1000));
    // Seven factors against five profile numbers repeat a pair only after 35 frames, so the 20
    // frames here try 20 different combinations.
    const float factors[] = {-1.0f, 0.0f, 0.5f, 1.0f, 7.0f, std::nanf(""), INFINITY};
    for (int f = 0; f < 20; ++f) {
        h.tracker().setSmoothing(factors[f % 7]);
        h.tracker().setProfile(static_cast<usertracker::SkeletonProfile>(f % 5));
        h.step(s);
        expectSaneOutputs(h.tracker());
    }
}

}  // namespace
