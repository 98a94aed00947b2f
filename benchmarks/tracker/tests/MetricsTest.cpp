// The benchmark's measures against a rendered scene and tracker outputs made from its
// own truth: a faithful tracker scores clean, and every fault moves the measure named
// for it.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Matching.h"
#include "Metrics.h"
#include "Renderer.h"

namespace {

// Two people standing still from the first frame for 2 s, arms out; a desk hides the legs of
// the second, so some of its joints are hidden by something else.
const char* const kScene = R"(
duration 2.1
sensor model ideal
box desk at 550 1800 size 1000 750 600
person ann height 1700
key ann 0 pos -550 2600 face 0 left psi right psi
person bob height 1800
key bob 0 pos 550 2600 face 0 left psi right psi
)";

// Leaning in 0.75 m from a sensor pitched up: head, neck and shoulders in view, the chest
// below the image, fists towards the sensor.
const char* const kNearScene = R"(
duration 1.2
sensor model ideal height 1400 pitch -8
person eva height 1720
key eva 0 pos 0 750 face 0 lean 20 left 40 90 90 90 right 40 90 90 90
)";

// One rendering, kept whole. The three vectors share the frame index, and each map holds width *
// height pixels row by row. A label of 0 means that no person owns the pixel.
struct Rendered {
    int width = 0, height = 0;
    std::vector<scenes::TruthFrame> truth;
    std::vector<std::vector<uint8_t>> labels;
    std::vector<std::vector<uint16_t>> depth;
};

// Renders a scene once and shares it among the tests. The key is the pointer, not the text, so
// callers pass the same constant each time. The reference stays valid while other scenes are
// added, because std::map does not move its elements.
const Rendered& rendered(const char* text = kScene) {
    static std::map<const char*, Rendered> cache;
    auto found = cache.find(text);
    if (found != cache.end()) return found->second;
    Rendered& out = cache[text];
    {
        scenes::Scene scene;
        std::string error;
        if (!scenes::parseScene(text, "metrics", &scene, &error)) ADD_FAILURE() << error;
        scenes::Renderer renderer(scene);
        out.width = renderer.width();
        out.height = renderer.height();
        for (int i = 0; i < renderer.frameCount(); ++i) {
            // The entries are appended before the call because renderFrame writes straight into
            // the buffers at the back of each vector.
            out.truth.emplace_back();
            out.labels.emplace_back(size_t(out.width) * out.height);
            out.depth.emplace_back(size_t(out.width) * out.height);
            renderer.renderFrame(i, out.depth.back().data(), nullptr, &out.truth.back(), out.labels.back().data());
        }
    }
    return out;
}

// A tracked skeleton exactly on the person; joints out of view at confidence 0 unless
// hiddenAtFull.
bench::UserSample skeletonOn(const scenes::PersonTruth& p, uint32_t id, bool hiddenAtFull = false) {
    // Joint j of the truth becomes joint j of the user, so both sides have to number the joints
    // alike.
    bench::UserSample u;
    u.id = id;
    u.tracking = true;
    for (int j = 0; j < bench::kJoints; ++j) {
        u.joints[j] = {p.joints[j].real.x, p.joints[j].real.y, p.joints[j].real.z};
        u.confidence[j] = p.joints[j].visible || hiddenAtFull ? 1.0f : 0.0f;
    }
    return u;
}

// What the tracker reports in frame f: its users and its label map.
using Tracker = std::function<void(int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users)>;

// The labels are copied as user ids, so a person's id is also its user's id in both the map and
// the list. The faults below build on this: they call this function first and then spoil the
// result for user 1 or 2.
void onePerPerson(int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
    for (size_t i = 0; i < users->size(); ++i) (*users)[i] = r.labels[f][i];
    for (const scenes::PersonTruth& p : r.truth[f].persons) record->users.push_back(skeletonOn(p, uint32_t(p.id)));
}

// leaveAt > 0: the first person is out of view from that frame on.
bench::SceneScore scoreWith(const Tracker& tracker, int leaveAt = 0, const char* sceneText = kScene) {
    // Plays a tracker over the rendered truth, frame by frame, and scores what it reports. The
    // person's leaving is edited into a copy, since the cached rendering is shared with the other
    // tests.
    Rendered edited;
    if (leaveAt > 0) {
        edited = rendered(sceneText);
        // Only the truth's pixel count changes. The person stays in the list and in the label map,
        // so onePerPerson goes on reporting its user after it has left.
        for (int f = leaveAt; f < int(edited.truth.size()); ++f) edited.truth[f].persons[0].visiblePixels = 0;
    }
    // Both branches are lvalues, so r refers to the copy or to the cached rendering without
    // copying again.
    const Rendered& r = leaveAt > 0 ? edited : rendered(sceneText);
    bench::PlaybackResult run;
    std::vector<bench::Ownership> ownership;
    std::vector<uint16_t> users(size_t(r.width) * r.height);
    for (size_t f = 0; f < r.truth.size(); ++f) {
        bench::FrameRecord record;
        // Frame ids start at 1 while f starts at 0.
        record.frameId = uint32_t(f + 1);
        // The buffer is reused, so it is cleared for each frame; a tracker that writes nothing,
        // such as nobody, would otherwise report the ids of the frame before.
        std::fill(users.begin(), users.end(), 0);
        tracker(int(f), r, &record, &users);
        run.frames.push_back(record);
        ownership.emplace_back();
        // Ownership gets one entry per frame, in the order of run.frames. Both calls fill the same
        // entry, from the map the tracker has just written and from the rendered labels.
        bench::countOwnership(users.data(), r.labels[f].data(), r.depth[f].data(), r.width * r.height,
                              int(r.truth[f].persons.size()), &ownership.back());
        bench::markJointsOnOwnBody(r.truth[f], r.labels[f].data(), r.width, r.height, &ownership.back());
    }
    // No cost is judged here, so the depth-only playback is left empty.
    return bench::score(r.truth, run, ownership, bench::PlaybackResult{});
}

// The first frame out of view; the last one in view is 39.
constexpr int kLeaveAt = 40;

// The largest error over all joints and frames, or 0 when none was recorded.
float worstJointError(const bench::SceneScore& s) {
    float worst = 0;
    for (const auto& joint : s.jointErrors)
        for (float e : joint) worst = std::max(worst, e);
    return worst;
}

TEST(Metrics, AFaithfulTrackerScoresClean) {
    const bench::SceneScore s = scoreWith(onePerPerson);
    EXPECT_GT(s.visibleFrames, 0);
    EXPECT_EQ(s.trackedFrames, s.visibleFrames);
    EXPECT_EQ(s.falseUsers, 0);
    EXPECT_EQ(s.mergedPersons, 0);
    EXPECT_EQ(s.idSwitches, 0);
    EXPECT_EQ(s.idsReused, 0);
    EXPECT_EQ(s.swapFrames, 0);
    // Shows that the zero swap count comes from frames that were really checked; the hidden joints
    // below are counted for the same reason.
    EXPECT_GT(s.swapCheckedFrames, 0);
    EXPECT_EQ(s.hiddenAtFull, 0);
    EXPECT_GT(s.hiddenJoints, 0);
    EXPECT_LT(worstJointError(s), 1.0f);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(s.stillFoundAfterS.size(), 2u);
    EXPECT_EQ(s.stillFoundAfterS[0], 0.0);
}

// Leaves the record and the map as scoreWith prepared them: no users and all zeros.
void nobody(int, const Rendered&, bench::FrameRecord*, std::vector<uint16_t>*) {}

// A desk hand pointer's user: head and shoulders in view make a person to be tracked,
// whether or not the chest is.
TEST(Metrics, ANearPersonWithTheChestOutOfViewIsJudged) {
    const Rendered& r = rendered(kNearScene);
    // These assertions pin down what the scene is meant to show. If a change to the renderer or to
    // the scene brought the chest into view, the test would stop here instead of passing for the
    // wrong reason.
    ASSERT_FALSE(r.truth.empty());
    const scenes::PersonTruth& eva = r.truth[0].persons[0];
    ASSERT_TRUE(eva.joints[scenes::kHead].visible && eva.joints[scenes::kLeftShoulder].visible &&
                eva.joints[scenes::kRightShoulder].visible);
    ASSERT_FALSE(eva.joints[scenes::kTorso].visible);

    const bench::SceneScore faithful = scoreWith(onePerPerson, 0, kNearScene);
    EXPECT_EQ(faithful.visibleFrames, int(r.truth.size()));
    EXPECT_EQ(faithful.trackedFrames, faithful.visibleFrames);
    // One entry per person: 0.0 means tracked from the first visible frame on, and the -1.0
    // further down means never tracked.
    EXPECT_EQ(faithful.trackedAfterS, std::vector<double>{0.0});

    const bench::SceneScore missed = scoreWith(nobody, 0, kNearScene);
    EXPECT_EQ(missed.visibleFrames, int(r.truth.size()));
    EXPECT_EQ(missed.trackedFrames, 0);
    EXPECT_EQ(missed.trackedAfterS, std::vector<double>{-1.0});
}

// One way of tracking badly and the check that has to notice it. Most checks are comparisons,
// whose true or false converts to 1 or 0.
struct FaultCase {
    const char* fault;
    Tracker tracker;
    std::function<int(const bench::SceneScore&)> measure;  // must be above zero
};

TEST(Metrics, TheDelayFromLeavingToTheLostEvent) {
    // onePerPerson never reports a lost user, which the measure gives as -1.
    const bench::SceneScore neverLost = scoreWith(onePerPerson, kLeaveAt);
    EXPECT_EQ(neverLost.lostAfterS, std::vector<double>{-1.0});
    const bench::SceneScore lost = scoreWith(
        [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
            onePerPerson(f, r, record, users);
            // The event comes in frame 45 and the last frame in view is 39, so the delay is 6
            // frames, or 0.2 s at 30 frames a second.
            if (f == kLeaveAt + 5) record->lost.push_back(1);
        },
        kLeaveAt);
    ASSERT_EQ(lost.lostAfterS.size(), 1u);
    EXPECT_NEAR(lost.lostAfterS[0], 6 / 30.0, 1e-9);  // from the last frame in view
}

TEST(Metrics, EachFaultMovesItsMeasure) {
    const FaultCase cases[] = {
        {"one user over both people",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             // Every person pixel becomes user 1 and a single skeleton is reported. Both people
             // count as merged, hence the 2.
             for (size_t i = 0; i < users->size(); ++i) (*users)[i] = r.labels[f][i] ? 1 : 0;
             record->users.push_back(skeletonOn(r.truth[f].persons[0], 1));
         },
         [](const bench::SceneScore& s) { return s.mergedPersons == 2; }},
        {"the desk and the floor as a user",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             // Takes pixels that belong to no person and have a depth between 1 and 2499. Id 7
             // belongs to neither person, and the user counts once for the scene, not once per
             // frame.
             for (size_t i = 0; i < users->size(); ++i)
                 if (!r.labels[f][i] && r.depth[f][i] && r.depth[f][i] < 2500) (*users)[i] = 7;
             record->users.push_back(bench::UserSample{7});
         },
         [](const bench::SceneScore& s) { return s.falseUsers == 1; }},
        {"a raised arm split off as a user of its own",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             const float headY = r.truth[f].persons[0].joints[0].projective.y;
             // Image rows count downwards, so this covers the whole rows above the first person's
             // head. With a width of 640 and a headY of 120.4, i stops before 640 * 120 = 76800.
             // Of user 1, only pixels more than 60 columns from the head go to user 9.
             for (int i = 0; i < r.width * int(headY); ++i)
                 if ((*users)[i] == 1 && std::abs(i % r.width - r.truth[f].persons[0].joints[0].projective.x) > 60)
                     (*users)[i] = 9;
             record->users.push_back(bench::UserSample{9});
         },
         [](const bench::SceneScore& s) { return s.falseUsers == 1; }},
        {"left and right swapped",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             // Only the positions change sides; the confidences stay. The check wants every
             // checked frame counted as swapped, and more than zero of them, as 0 == 0 would pass
             // too.
             onePerPerson(f, r, record, users);
             for (bench::UserSample& u : record->users)
                 for (auto [l, rt] : {std::pair{4, 7}, std::pair{5, 8}}) std::swap(u.joints[l], u.joints[rt]);
         },
         [](const bench::SceneScore& s) { return s.swapFrames == s.swapCheckedFrames && s.swapFrames > 0; }},
        {"hidden joints at confidence 1",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             // The second person is the one behind the desk, so this skeleton has hidden joints to
             // claim at full confidence.
             record->users[1] = skeletonOn(r.truth[f].persons[1], 2, true);
         },
         [](const bench::SceneScore& s) { return s.hiddenAtFull > 0; }},
        {"an id lost and handed out again at once",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             // The id is reported lost in the same frame that still lists its user.
             if (f == 5) record->lost.push_back(1);
         },
         [](const bench::SceneScore& s) { return s.idsReused == 1; }},
        {"an id lost and back 5 frames later",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             if (f == 5) record->lost.push_back(1);
             // User 1 is missing from frames 5 to 9 and returns in frame 10. It has to go from
             // both the list and the map, or the two would contradict each other.
             if (f < 5 || f >= 10) return;
             record->users.erase(record->users.begin());
             for (uint16_t& u : *users)
                 if (u == 1) u = 0;
         },
         [](const bench::SceneScore& s) { return s.idsReused == 1; }},
        {"a person's user changing id",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             if (f < 10) return;
             // Id 3 is used by neither person. List and map change together from frame 10 on, and
             // the switch counts once although the new id stays to the end.
             record->users[0].id = 3;
             for (uint16_t& u : *users)
                 if (u == 1) u = 3;
         },
         [](const bench::SceneScore& s) { return s.idSwitches == 1; }},
        {"nobody found", nobody,
         [](const bench::SceneScore& s) {
             return s.stillFoundAfterS.size() == 2 && s.stillFoundAfterS[0] < 0 && s.trackedFrames == 0;
         }},
        {"a user without its skeleton tracked",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             // One of two equally visible people loses tracking, so exactly half of the visible
             // person-frames remain tracked.
             record->users[0].tracking = false;
         },
         [](const bench::SceneScore& s) { return s.trackedFrames * 2 == s.visibleFrames; }},
        {"hands reported at confidence 0",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             for (bench::UserSample& u : record->users) u.confidence[5] = u.confidence[8] = 0;
         },
         [](const bench::SceneScore& s) { return s.reportedJoints < s.visibleJoints; }},
        {"a hand 200 mm off",
         [](int f, const Rendered& r, bench::FrameRecord* record, std::vector<uint16_t>* users) {
             onePerPerson(f, r, record, users);
             // Component 2 is z, as skeletonOn fills it, so the joint moves 200 mm along the depth
             // axis. The check asks for more than 199 to leave room for rounding.
             record->users[0].joints[8][2] -= 200;
         },
         [](const bench::SceneScore& s) { return worstJointError(s) > 199.0f; }},
    };
    for (const FaultCase& c : cases) {
        // Names the fault in a failure's message. The check below does not stop the loop, so one
        // run shows every fault that goes unnoticed.
        SCOPED_TRACE(c.fault);
        EXPECT_TRUE(c.measure(scoreWith(c.tracker)));
    }
}

}  // namespace
