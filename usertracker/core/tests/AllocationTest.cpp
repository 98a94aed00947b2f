// Once running, a frame allocates nothing: not the per-frame work, not the queries.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Harness.h"

namespace {

using fixture::Arm;
using usertracker::Joint;

struct AllocationCase {
    friend void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int people;
    float smoothing;
    bool mirrorSwitched;  // the sensor's mirror switched on halfway through
};

class NoAllocation : public ::testing::TestWithParam<AllocationCase> {};


TEST_P(NoAllocation, PerFrameOnceRunning) {
    usertracker::TrackerConfig config;
    config.smoothing = GetParam().smoothing;
    fixture::Harness h(config);
    // Frames rendered beforehand: people walking slowly, arms moving.
    std::vector<std::vector<uint16_t>> frames;
    for (int f = 0; f < 50; ++f) {
        fixture::Scene s;
        for (int p = 0; p < GetParam().people; ++p)
            s.people.push_back(fixture::standingPerson(-700 + 1200 * p + 8.0f * f, 2600 + 300 * p, 1750,
                                                       f % 20 < 10 ? Arm::Side : Arm::Forward, Arm::Down, -1000));
        frames.emplace_back(h.camera().width * h.camera().height);
        s.render(h.camera(), frames.back().data());
    }
    for (int f = 0; f < 30; ++f) h.step(frames[f].data());
    for (usertracker::UserId id : h.tracker().users()) ASSERT_TRUE(h.tracker().isTracking(id));
    ASSERT_EQ(static_cast<int>(h.tracker().users().size()), GetParam().people);

    usertracker::Tracker& tracker = h.tracker();
    std::vector<usertracker::TrackerEvent> events;
    events.reserve(64);
    const long before = hp::allocationCount();
    float sink = 0;
    for (int f = 30; f < 50; ++f) {
        if (f == 40) tracker.setMirrored(GetParam().mirrorSwitched);
        tracker.processFrame(frames[f].data(), f * 33333u);
        // A client asking for calibration every frame: events every frame, drained in place.
        usertracker::UserId present[usertracker::kMaxUsers];
        const int count = tracker.users(present, usertracker::kMaxUsers);
        for (int k = 0; k < count; ++k) tracker.requestCalibration(present[k], true);
        tracker.drainEvents(events);
        for (const auto& e : events) sink += static_cast<float>(e.user);
        usertracker::UserId ids[usertracker::kMaxUsers];
        const int n = tracker.users(ids, usertracker::kMaxUsers);
        for (int k = 0; k < n; ++k) {
            sink += tracker.centerOfMass(ids[k]).z + tracker.labels()[k];
            for (int j = 0; j < usertracker::kJointCount; ++j) sink += tracker.joint(ids[k], static_cast<Joint>(j)).confidence;
        }
    }
    EXPECT_EQ(hp::allocationCount() - before, 0);
    EXPECT_GT(sink, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoAllocation,
                         ::testing::Values(AllocationCase{"OnePerson", 1, 0.0f, false},
                                           AllocationCase{"TwoPeopleSmoothed", 2, 0.6f, false},
                                           AllocationCase{"MirrorSwitchedOn", 2, 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Users coming and going: a second person walks in (a new user, confirmed and
// calibrated), leaves (lost, retired, the id resting) and a third walks in after the
// rest. The client drains into a buffer of its own that starts empty, as a plug-in
// does; only the tracker's frame work and the queries are counted, not the client's
// buffer growing.
TEST(NoAllocationLifecycle, UsersAppearAndAreLost) {
    fixture::Harness h{usertracker::TrackerConfig{}};
    constexpr int kWarmUp = 30, kEnter = 40, kLeave = 70, kReenter = 140, kFrames = 175;
    std::vector<uint16_t> depth(h.camera().width * h.camera().height);
    auto render = [&](int f) {
        fixture::Scene s;
        s.people.push_back(fixture::standingPerson(-700, 2600, 1750, Arm::Down, Arm::Down, -1000));
        if ((f >= kEnter && f < kLeave) || f >= kReenter)
            s.people.push_back(fixture::standingPerson(600, 2900, 1700, Arm::Side, Arm::Down, -1000));
        s.render(h.camera(), depth.data());
    };
    usertracker::Tracker& tracker = h.tracker();
    std::vector<usertracker::TrackerEvent> events;
    long counted = 0;
    int newUsers = 0, lostUsers = 0;
    for (int f = 0; f < kFrames; ++f) {
        render(f);
        const long before = hp::allocationCount();
        tracker.processFrame(depth.data(), f * 33333u);
        usertracker::UserId ids[usertracker::kMaxUsers];
        const int n = tracker.users(ids, usertracker::kMaxUsers);
        for (int k = 0; k < n; ++k) tracker.requestCalibration(ids[k], true);
        if (f >= kWarmUp) counted += hp::allocationCount() - before;
        tracker.drainEvents(events);
        for (const auto& e : events) {
            if (f < kWarmUp) continue;
            newUsers += e.kind == usertracker::TrackerEvent::Kind::NewUser;
            lostUsers += e.kind == usertracker::TrackerEvent::Kind::LostUser;
        }
    }
    EXPECT_EQ(newUsers, 2);  // the scene did what it is for: two arrivals and a loss
    EXPECT_EQ(lostUsers, 1);
    EXPECT_EQ(counted, 0);
}

}  // namespace
