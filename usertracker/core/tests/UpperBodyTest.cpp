// The body partly in view: near the sensor only the upper body shows, behind a desk
// the legs are hidden, farther away the feet may be below the image. The tracker
// calibrates on what it sees, measures the visible joints and reports the joints it
// cannot see at confidence 0 rather than guessing them. Scenes rendered in memory;
// optionally with everything but the person removed, as some sensors' software does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Renderer.h"
#include "Harness.h"
#include "usertracker/Tracker.h"

namespace {

using usertracker::Joint;
using usertracker::UserId;

constexpr int kJoints = usertracker::kJointCount;
constexpr int kHead = 0, kLeftHand = 5, kRightHand = 8, kFirstLowerJoint = 9;  // hips, knees, feet from 9 on

struct Observed {
    int personFrom = -1;   // first frame showing the person
    int trackedFrom = -1;  // first frame with the person tracked
    int trackedFrames = 0;
    std::vector<float> errors[kJoints];  // visible joints reported at confidence 0.5 or more
    int visibleFrames[kJoints] = {};
    int hiddenAtFull[kJoints] = {};      // frames a joint the truth shows hidden is reported at confidence 1
    int hiddenLowerReported[kJoints] = {};  // ... a hidden hip, knee or foot is reported at all
    float median(int j) const {
        if (errors[j].empty() || errors[j].size() * 2 < static_cast<size_t>(visibleFrames[j])) return 1e9f;
        std::vector<float> v = errors[j];
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

float distance(const usertracker::Vec3& a, const scenes::Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The truth calls a hand pointing at the sensor hidden (its fingers lie in front of
// its centre); here a hand counts as shown wherever it lies inside the image, which
// holds in these scenes (no hand behind the body).
bool shows(const scenes::JointTruth& t, int joint, const scenes::Renderer& renderer) {
    if (joint != kLeftHand && joint != kRightHand) return t.visible;
    return t.projective.x >= 0 && t.projective.y >= 0 && t.projective.x < renderer.width() &&
           t.projective.y < renderer.height();
}

// Runs the program's calibration flow over the scene; joints are compared from `from` on.
Observed run(const std::string& text, bool onlyThePerson, int from) {
    scenes::Scene scene;
    std::string error;
    EXPECT_TRUE(scenes::parseScene(text, "fixture", &scene, &error)) << error;
    scenes::Renderer renderer(scene);
    fixture::Harness harness;  // the program's calibration flow
    usertracker::Tracker& tracker = harness.tracker();
    const size_t pixels = static_cast<size_t>(renderer.width()) * renderer.height();
    std::vector<uint16_t> depth(pixels);
    std::vector<uint8_t> owners(pixels);
    scenes::TruthFrame truth;
    Observed out;
    for (int i = 0; i < renderer.frameCount(); ++i) {
        renderer.renderFrame(i, depth.data(), nullptr, &truth, owners.data());
        if (onlyThePerson)
            for (size_t p = 0; p < pixels; ++p)
                if (owners[p] == 0) depth[p] = 0;
        harness.step(depth.data());
        if (truth.persons.empty() || truth.persons[0].visiblePixels == 0) continue;
        if (out.personFrom < 0) out.personFrom = i;
        const std::vector<UserId> users = tracker.users();
        if (users.size() != 1 || !tracker.isTracking(users[0])) continue;
        if (out.trackedFrom < 0) out.trackedFrom = i;
        if (i < from) continue;
        ++out.trackedFrames;
        const scenes::PersonTruth& person = truth.persons[0];
        for (int j = 0; j < kJoints; ++j) {
            const usertracker::JointEstimate e = tracker.joint(users[0], static_cast<Joint>(j));
            if (!shows(person.joints[j], j, renderer)) {
                out.hiddenAtFull[j] += e.confidence >= 1.0f;
                out.hiddenLowerReported[j] += j >= kFirstLowerJoint && e.confidence > 0;
                continue;
            }
            ++out.visibleFrames[j];
            if (e.confidence >= 0.5f) out.errors[j].push_back(distance(e.position, person.joints[j].real));
        }
    }
    return out;
}

struct PartialViewCase {
    friend void PrintTo(const PartialViewCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* scene;
    bool onlyThePerson;
    int holdFrom;  // the frame from which the pose is held (and the body can be measured)
    float maxHeadMm, maxHandMm, maxOtherMm;  // medians of the visible joints
};

class PartialView : public ::testing::TestWithParam<PartialViewCase> {};

TEST_P(PartialView, CalibratesMeasuresWhatShowsAndGuessesNothingHidden) {
    const PartialViewCase& c = GetParam();
    const Observed o = run(c.scene, c.onlyThePerson, c.holdFrom + 20);
    ASSERT_GE(o.personFrom, 0);
    ASSERT_GE(o.trackedFrom, 0) << "never calibrated";
    EXPECT_LE(o.trackedFrom - std::max(o.personFrom, c.holdFrom), 30) << "calibrated within a second";
    ASSERT_GE(o.trackedFrames, 15);
    EXPECT_LE(o.median(kHead), c.maxHeadMm) << "head";
    for (int hand : {kLeftHand, kRightHand}) {
        if (o.visibleFrames[hand] >= 10) {
            EXPECT_LE(o.median(hand), c.maxHandMm) << "hand " << hand;
        }
    }
    for (int j = 0; j < kJoints; ++j) {
        if (j == kHead || j == kLeftHand || j == kRightHand || o.visibleFrames[j] < 10) continue;
        EXPECT_LE(o.median(j), c.maxOtherMm) << "joint " << j;
    }
    for (int j = 0; j < kJoints; ++j) {
        EXPECT_EQ(o.hiddenAtFull[j], 0) << "hidden joint " << j << " reported as measured";
        EXPECT_EQ(o.hiddenLowerReported[j], 0) << "hidden joint " << j << " guessed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PartialView,
    ::testing::Values(
        // About 1 m away, the sensor at head height: the image ends at the hips. Fists
        // held towards the sensor are the nearest parts of the body.
        PartialViewCase{"UpperBodyFistsForward",
                        "duration 1.6\nseed 4\nsensor height 1350\nroom width 5000 depth 4500 height 2600\nperson p height 1700\n"
                        "key p 0 pos 100 1250 face 0 left 65 85 95 85 right 50 90 100 90\n",
                        true, 0, 45, 50, 70},
        // About 1 m away, the sensor a little below head height: the crown of the head
        // grazes the image's top; a hand in front of the chest.
        PartialViewCase{"CrownGrazingTheImageTop",
                        "duration 1.6\nseed 12\nsensor height 1280\nroom width 5000 depth 4500 height 2600\nperson p height 1700\n"
                        "key p 0 pos -50 1000 face 0 right front\n",
                        true, 0, 45, 50, 70},
        // Fists held out at shoulder height, nearer than the sensor reads: the
        // forearms' readings stop short of the hands.
        PartialViewCase{"FistsNearerThanTheSensorReads",
                        "duration 1.6\nseed 13\nsensor height 1400\nroom width 5000 depth 4500 height 2600\nperson p height 1750\n"
                        "key p 0 pos 40 1000 face 0 left 80 90 95 90 right 80 85 95 90\n",
                        true, 0, 45, 50, 70},
        // Arms out, fists towards the sensor near the image's sides; one hand raised
        // beside the head, the other fist forward.
        PartialViewCase{"ArmsOutFistsForward",
                        "duration 1.6\nseed 8\nsensor height 1400\nroom width 5000 depth 4500 height 2600\n"
                        "person p height 1750\nkey p 0 pos 0 1400 face 0 left 70 72 90 82 right 70 72 90 82\n",
                        true, 0, 45, 50, 70},
        PartialViewCase{"OneHandRaisedOneFistForward",
                        "duration 1.6\nseed 9\nsensor height 1400\nroom width 5000 depth 4500 height 2600\n"
                        "person p height 1750\nkey p 0 pos 0 1400 face 0 left 80 45 160 60 right 60 78 90 85\n",
                        true, 0, 45, 50, 70},
        // The sensor on the screen, the right hand held in front of the chest towards it.
        PartialViewCase{"HandInFrontOfTheChestNearTheSensor",
                        "duration 2\nseed 31\nsensor height 1300\nroom width 5000 depth 4500 height 2600\n"
                        "person p height 1680\nkey p 0 pos -100 1000 face 0 right down\nkey p 0.6 right front\n",
                        false, 24, 45, 50, 70},
        // Walks in behind a desk (the head above the image) and sits down, the sensor on
        // the monitor: the desk hides the lap, the hips are below the image; both hands
        // reach out over the desk.
        PartialViewCase{"SeatedAtADesk",
                        "duration 4\nseed 7\nsensor height 1100\nroom width 5000 depth 4500 height 2600\n"
                        "table desk at 0 750 size 1400 740 700\nperson p height 1750\n"
                        "key p 0 pos 1900 1300 face -90 stand\nkey p 1.4 pos 0 1300 face -90 stand\n"
                        "key p 1.9 face 0 sit 450\nkey p 2.3 left 50 85 95 85 right 65 90 95 90\n",
                        false, 72, 45, 50, 70},
        // Farther away with the sensor low, the image ends at the shins. (The hanging
        // arm's elbow is only inferred.)
        PartialViewCase{"FeetBelowTheImage",
                        "duration 1.6\nseed 6\nsensor height 1000\nroom width 5000 depth 4500 height 2600\nperson p height 1750\n"
                        "key p 0 pos 0 2000 face 0 right point\n",
                        false, 0, 45, 60, 120}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
