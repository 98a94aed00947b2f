// People found in depth alone: the room and its furniture never become users,
// people do, quickly, each with an id that stays with them.
#include <gtest/gtest.h>

#include <functional>

#include "Furniture.h"
#include "Harness.h"
#include "Truth.h"

namespace {

using fixture::Arm;
using fixture::Figure;
using fixture::Harness;
using fixture::Scene;
using fixture::standingPerson;
using usertracker::Joint;
using usertracker::TrackerEvent;
using usertracker::UserId;

// Feeds made-up scenes to the tracker frame by frame and checks which users it announces, keeps
// and loses. Small builders return a scene by value, often from a frame number, and the
// parameterised test plays each one, then compares the tracker's label map with the true owner of
// each pixel in the last scene. The identity tests tie an id to a place before a movement and look
// for the same id at the expected place after it. Lengths are millimetres with the sensor at
// height 0, so this floor lies 1 m below it.
constexpr float kFloor = -1000.0f;

// Stands the figure on kFloor, so it suits only scenes that keep the floor there. Scenes with
// another floor height call standingPerson themselves.
Figure person(float x, float z, float height = 1750, Arm left = Arm::Down, Arm right = Arm::Down) {
    return standingPerson(x, z, height, left, right, kFloor);
}

Scene furnished() {
    Scene s;
    // Each box is given by two opposite corners, the nearer, lower left one first. The cabinet's
    // top is at -1000 + 1850 = 850, which is 100 mm above the head of a default person, so height
    // alone does not tell the two apart.
    s.boxes.push_back({{-1400, kFloor, 3000}, {-900, kFloor + 1850, 3400}});  // a tall cabinet
    s.boxes.push_back({{300, kFloor, 2500}, {1300, kFloor + 750, 3100}});     // a table
    s.boxes.push_back({{-300, kFloor, 3800}, {100, kFloor + 450, 4200}});     // a low chest
    return s;
}

// Replaces the people of the scene rather than adding to them. The scene is taken by value, so the
// caller's copy keeps its own.
Scene with(Scene s, std::vector<Figure> people) {
    s.people = std::move(people);
    return s;
}

Scene blank() {
    Scene s;
    s.blank = true;
    return s;
}

Scene besideAChair(float personX) {
    Scene s;
    // The chair is placed at a depth of 2600 and the person at 2500, so once they are side by side
    // only 100 mm of depth separates them.
    fixture::addAll(s, fixture::chairWithBack(0, 2600, kFloor));
    s.people.push_back(person(personX, 2500));
    return s;
}

// Five people standing still, in view once the sensor's blank first frames end.
Scene stillAfterBlankFrames(int frame) {
    // Frames 0 to 14 are blank and people appear at frame 15, which is why deadlines for such
    // scenes are written as 15 + 60.
    if (frame < 15) return blank();
    return with(Scene{}, {person(-1300, 3300, 1650), person(-650, 2600, 1800), person(0, 3500, 1550),
                          person(650, 2400, 1700), person(1250, 3000, 1900)});
}

// The sensor 1.74 m up, a person of 1.55 m standing 1.3 m away: the image shows
// the head and shoulders only.
Scene headAndShouldersBelowAHighSensor(int) {
    Scene s;
    // Must be set before the person is built, since the same value puts the feet on the floor. The
    // top of the head ends at -1740 + 1550 = -190, below the sensor's own height.
    s.floorY = -1740;
    s.people.push_back(standingPerson(300, 1300, 1550, Arm::Down, Arm::Down, s.floorY));
    return s;
}

// Depth with the background removed: a person 1.1 m away, nothing else, after blank frames.
Scene nearOnlyThePerson(int frame, Arm left, Arm right) {
    if (frame < 15) return blank();
    Scene s;
    s.wallZ = 0;
    // Drops the floor far below the picture. The person's feet therefore get their own height of
    // -1350 instead of s.floorY, which would carry the body out of view too.
    s.floorY = -20000;
    s.people.push_back(standingPerson(0, 1100, 1750, left, right, -1350));
    return s;
}

// Sixteen people in two rows, the back row seen through the gaps of the front row,
// who step in at frame 10.
Scene crowd(int frame) {
    Scene s;
    s.wallZ = 7000;
    if (frame < 10) return s;
    for (int k = 0; k < 8; ++k) {
        const float x = -2250.0f + 600.0f * k;
        s.people.push_back(person(x, 4700, 1500));
        // Scales the middle of a front row gap along the line of sight to the back row's depth, so
        // both fall on the same image column. For k = 0 the gap's middle is -1950, and -1950 *
        // 5200 / 4700 gives about -2157.
        s.people.push_back(person((x + 300.0f) * 5200.0f / 4700.0f, 5200, 1500));
    }
    return s;
}

struct SceneCase {
    // GoogleTest finds this by argument lookup and prints the case's name in failures.
    friend void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int frames;
    // Has to return the same scene whenever it gets the same frame number: the test asks for the
    // last frame a second time to work out the truth.
    std::function<Scene(int)> sceneAt;
    int expectedUsers;     // users at the end: one per person unless capped
    int newUsersByFrame;   // all of them announced by this frame
};

class Segmentation : public ::testing::TestWithParam<SceneCase> {};

TEST_P(Segmentation, FindsThePeopleAndOnlyThem) {
    const SceneCase& c = GetParam();
    Harness h({}, false);
    int announced = -1;
    for (int f = 0; f < c.frames; ++f) {
        h.step(c.sceneAt(f));
        // Keeps the first frame at which enough users had been announced; -1 means not yet.
        if (announced < 0 && h.countOf(TrackerEvent::Kind::NewUser) >= c.expectedUsers) announced = f;
    }
    EXPECT_EQ(static_cast<int>(h.tracker().users().size()), c.expectedUsers);
    // Counting events as well as present users catches an id that was dropped and announced again,
    // which the final number of users would hide.
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), c.expectedUsers);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::LostUser), 0);
    if (c.expectedUsers > 0) {
        // Needed before the deadline check, because an announced of -1 would pass it.
        ASSERT_GE(announced, 0);
        EXPECT_LE(announced, c.newUsersByFrame);
    }

    const Scene last = c.sceneAt(c.frames - 1);
    // The crowd stops here, with 15 expected users for 16 people. Empty rooms go on (0 is not less
    // than 0) and skip the loop below.
    if (c.expectedUsers < static_cast<int>(last.people.size())) return;  // capped: not everyone has an id
    const std::vector<int> owners = fixture::pixelOwners(last, h.camera());
    std::vector<UserId> seen;
    for (size_t k = 0; k < last.people.size(); ++k) {
        const UserId id = fixture::userNear(h.tracker(), last.people[k].joint(Joint::Torso), 300);
        ASSERT_NE(id, 0) << "person " << k;
        // Two people merged into one user would both find the same id nearby, so each id may be
        // claimed once.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "two people share user " << id;
        seen.push_back(id);
        // k serves both as index into the people and as owner number in the pixel map, so the two
        // must keep the same order.
        const fixture::LabelAgreement a = fixture::agreement(owners, static_cast<int>(k), h.tracker().labels(), id);
        EXPECT_GT(a.covered, 0.85f) << "person " << k;
        EXPECT_LT(a.spill, 0.05f) << "person " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, Segmentation,
    ::testing::Values(
        SceneCase{"EmptyRoom", 90, [](int) { return Scene{}; }, 0, 0},
        SceneCase{"FurnishedRoom", 90, [](int) { return furnished(); }, 0, 0},
        SceneCase{"StandingFromTheFirstFrame", 30, [](int) { return with(Scene{}, {person(0, 2500)}); }, 1, 15},
        SceneCase{"StandingBesideFurniture", 30,
                  [](int) { return with(furnished(), {person(-100, 2300, 1750, Arm::Side, Arm::Down)}); }, 1, 15},
        SceneCase{"WalksIn", 60,
                  [](int f) {
                      // Walks 80 mm a frame and stops at -200 in frame 35, leaving ten frames
                      // until the deadline of 45.
                      return with(furnished(), {person(std::min(-3000.0f + 80.0f * f, -200.0f), 2400)});
                  },
                  1, 45},
        SceneCase{"ChildAndAdultSideBySide", 45,
                  [](int f) {
                      // Both appear at frame 10 and must be announced by frame 25, the same 15
                      // frames allowed to people who stand there from the start.
                      return f < 10 ? furnished() : with(furnished(), {person(-700, 2600, 1200), person(300, 2700, 1950)});
                  },
                  2, 25},
        SceneCase{"NearAndFar", 45,
                  [](int f) { return f < 10 ? Scene{} : with(Scene{}, {person(-300, 1500), person(900, 3800)}); },
                  2, 25},
        SceneCase{"CrowdCappedAtFifteen", 40, crowd, 15, 30},
        SceneCase{"TwoTogetherFromTheFirstFrame", 30,
                  [](int) { return with(Scene{}, {person(-230, 2600, 1700), person(230, 2600, 1800)}); }, 2, 15},
        SceneCase{"NearPersonStepsIn", 40,
                  [](int f) { return with(Scene{}, {person(std::min(-1500.0f + 100.0f * f, 200.0f), 1400)}); }, 1,
                  25},
        SceneCase{"ArmsRaisedWalksIn", 60,
                  [](int f) {
                      return with(Scene{}, {person(std::min(-3000.0f + 80.0f * f, 0.0f), 2600, 1750, Arm::Up, Arm::Up)});
                  },
                  1, 45},
        SceneCase{"ChildArmsUpFromTheFirstFrame", 60,
                  [](int) { return with(Scene{}, {person(0, 2600, 1200, Arm::Up, Arm::Up)}); }, 1, 60},
        SceneCase{"PsiFromTheFirstFrame", 60,
                  [](int) { return with(Scene{}, {person(0, 2600, 1750, Arm::Psi, Arm::Psi)}); }, 1, 60},
        SceneCase{"ShoulderToShoulderWalkIn", 70,
                  [](int f) {
                      // The pair stops from frame 38 on, as -3000 + 80 * 38 = 40 is cut to 0. They
                      // keep 500 mm between their centres all the way, so they enter the view
                      // close together.
                      const float x = std::min(-3000.0f + 80.0f * f, 0.0f);
                      return with(Scene{}, {person(x - 250, 2600, 1650), person(x + 250, 2600, 1850)});
                  },
                  2, 60},
        SceneCase{"StillAfterBlankFrames", 90, stillAfterBlankFrames, 5, 15 + 60},
        SceneCase{"HeadAndShouldersBelowAHighSensor", 60, headAndShouldersBelowAHighSensor, 1, 60},
        SceneCase{"NearOnlyThePersonArmUp", 75, [](int f) { return nearOnlyThePerson(f, Arm::Up, Arm::Forward); }, 1,
                  15 + 60},
        SceneCase{"NearOnlyThePersonFistsForward", 75,
                  [](int f) { return nearOnlyThePerson(f, Arm::Forward, Arm::Forward); }, 1, 15 + 60},
        SceneCase{"NearOnlyThePersonPsi", 75, [](int f) { return nearOnlyThePerson(f, Arm::Psi, Arm::Psi); }, 1,
                  15 + 60},
        SceneCase{"BesideAChairFromTheFirstFrame", 90,
                  [](int f) { return besideAChair(std::min(-3000.0f + 80.0f * f, -480.0f)); }, 1, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Segmentation, LabelMapIsValidBeforeAnyFrame) {
    usertracker::Tracker tracker{usertracker::CameraModel{}};
    const uint16_t* labels = tracker.labels();
    ASSERT_NE(labels, nullptr);
    // Reads the whole map before a frame was processed, so the tracker must have it allocated and
    // zeroed on construction.
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(labels[i], 0) << i;
    EXPECT_TRUE(tracker.users().empty());
}

TEST(Segmentation, LeavingUserIsLostWithinOneSecond) {
    Harness h({}, false);
    for (int f = 0; f < 30; ++f) h.step(with(Scene{}, {person(0, 2500)}));
    ASSERT_EQ(h.tracker().users().size(), 1u);
    const UserId id = h.tracker().users()[0];
    // Walks out to the right within half a second, then the room is empty.
    const int leaveStart = h.frame();
    // The person stays in the scene and moves on to 9 m at the side; only leaving the view empties
    // the picture. The 45 frames outlast the limit of 39 checked below.
    for (int f = 0; f < 45; ++f) h.step(with(Scene{}, {person(200.0f * (f + 1), 2500)}));
    const int lost = h.firstFrameOf(TrackerEvent::Kind::LostUser, id);
    ASSERT_GE(lost, 0);
    // The person is out of view once x exceeds ~1.7 m: about frame 9 of the walk.
    EXPECT_LE(lost - leaveStart, 9 + 30);
    EXPECT_FALSE(h.tracker().hasUser(id));
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 1);
}

// Identity: two people passing, one in front of the other, keep their ids.
TEST(Identity, PeoplePassingKeepTheirIds) {
    Harness h({}, false);
    auto scene = [](int f) {
        // Holds both still until frame 20 for their ids to settle, then crosses them in 60 frames.
        // They line up at x = 0 in frame 50, and the last 20 frames are still again.
        const float t = std::clamp((f - 20) / 60.0f, 0.0f, 1.0f);
        return with(Scene{}, {person(-1000 + 2000 * t, 2000), person(1000 - 2000 * t, 3200)});
    };
    for (int f = 0; f < 20; ++f) h.step(scene(f));
    const UserId front = fixture::userNear(h.tracker(), {-1000, 0, 2000}, 300);
    const UserId back = fixture::userNear(h.tracker(), {1000, 0, 3200}, 300);
    ASSERT_NE(front, 0);
    ASSERT_NE(back, 0);
    ASSERT_NE(front, back);
    for (int f = 20; f < 100; ++f) h.step(scene(f));
    // The depths stay as they were while the sides are exchanged, so an id swapped during the
    // crossing shows up here.
    EXPECT_EQ(fixture::userNear(h.tracker(), {1000, 0, 2000}, 300), front);
    EXPECT_EQ(fixture::userNear(h.tracker(), {-1000, 0, 3200}, 300), back);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 2);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::LostUser), 0);
}

TEST(Identity, SideBySideAtTheSameDepthKeepTheirIds) {
    Harness h({}, false);
    auto scene = [](int f) {
        // Closes in by 20 mm a frame from 800 to 420, reached at frame 39, and then holds.
        const float gap = f < 20 ? 800.0f : std::max(800.0f - 20.0f * (f - 20), 420.0f);
        return with(Scene{}, {person(-gap / 2, 2600), person(gap / 2, 2600)});
    };
    for (int f = 0; f < 20; ++f) h.step(scene(f));
    const UserId left = fixture::userNear(h.tracker(), {-400, 0, 2600}, 250);
    const UserId right = fixture::userNear(h.tracker(), {400, 0, 2600}, 250);
    ASSERT_NE(left, 0);
    ASSERT_NE(right, 0);
    for (int f = 20; f < 60; ++f) h.step(scene(f));
    // The radius of 150 is less than half the final gap of 420, so the neighbour's expected place
    // is out of reach.
    EXPECT_EQ(fixture::userNear(h.tracker(), {-210, 0, 2600}, 150), left);
    EXPECT_EQ(fixture::userNear(h.tracker(), {210, 0, 2600}, 150), right);
}

TEST(Identity, PartlyHiddenPersonKeepsTheirId) {
    Harness h({}, false);
    for (int f = 0; f < 20; ++f) h.step(with(Scene{}, {person(0, 3000)}));
    ASSERT_EQ(h.tracker().users().size(), 1u);
    const UserId id = h.tracker().users()[0];
    // A tall board slides past in front, splitting the person's silhouette in two.
    for (int f = 0; f < 40; ++f) {
        Scene s = with(Scene{}, {person(0, 3000)});
        const float x = -1200 + 60.0f * f;
        // Taller than the person and much nearer, the board covers the full height of the body. At
        // frame 20 it spans x from 0 to 150.
        s.boxes.push_back({{x, kFloor, 1700}, {x + 150, kFloor + 2000, 1750}});
        h.step(s);
        ASSERT_TRUE(h.tracker().hasUser(id)) << "frame " << f;
    }
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 1);
}

}  // namespace
