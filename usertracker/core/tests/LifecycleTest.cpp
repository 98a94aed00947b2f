// A user's life: a candidate becomes a user only on a person's evidence and after
// a while, a user unseen for a while is lost, and its id rests before anyone else
// gets it. Things that are not people never become users, and what a person leaves
// behind does not stay one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Furniture.h"
#include "GeneratedScene.h"
#include "Harness.h"

namespace {

using fixture::Arm;
using fixture::Harness;
using fixture::playScene;
using fixture::Scene;
using usertracker::TrackerEvent;
using usertracker::UserId;

constexpr float kFloor = -1000.0f;
constexpr int kFps = 30;

fixture::Figure person(float x, float z, Arm left = Arm::Down, Arm right = Arm::Down) {
    return fixture::standingPerson(x, z, 1750, left, right, kFloor);
}

Scene withFurniture(const std::vector<fixture::Box>& parts) {
    Scene s;
    fixture::addAll(s, parts);
    return s;
}

struct ObjectCase {
    friend void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<Scene(int)> sceneAt;
};

class NeverAUser : public ::testing::TestWithParam<ObjectCase> {};

// Twelve seconds: longer than any confirmation, and than the background takes to
// learn something new.
TEST_P(NeverAUser, StaticObjects) {
    Harness h({}, false);
    for (int f = 0; f < 12 * kFps; ++f) {
        h.step(GetParam().sceneAt(f));
        ASSERT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 0) << "frame " << f;
    }
}

Scene appearsAt(int frame, int from, const std::vector<fixture::Box>& parts) {
    return frame < from ? Scene{} : withFurniture(parts);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, NeverAUser,
    ::testing::Values(
        ObjectCase{"ChairWithBack", [](int) { return withFurniture(fixture::chairWithBack(300, 2400, kFloor)); }},
        ObjectCase{"TableOnLegs", [](int) { return withFurniture(fixture::tableOnLegs(0, 2800, kFloor)); }},
        ObjectCase{"CoatStand", [](int) { return withFurniture(fixture::coatStand(-400, 2600, kFloor)); }},
        ObjectCase{"FloorLamp", [](int) { return withFurniture(fixture::floorLamp(500, 3000, kFloor)); }},
        ObjectCase{"ChairAppearing", [](int f) { return appearsAt(f, 30, fixture::chairWithBack(0, 2200, kFloor)); }},
        ObjectCase{"CoatStandAppearing",
                   [](int f) { return appearsAt(f, 30, fixture::coatStand(200, 2500, kFloor)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A person appears at once, standing: announced neither in the first frame the
// piece shows nor later than a second.
TEST(Lifecycle, UserIsConfirmedAfterAWhileNotAtOnce) {
    Harness h({}, false);
    constexpr int kAppears = 20;
    for (int f = 0; f < kAppears + kFps; ++f) {
        Scene s;
        if (f >= kAppears) s.people.push_back(person(0, 2500));
        h.step(s);
    }
    const int announced = h.firstFrameOf(TrackerEvent::Kind::NewUser);
    ASSERT_GE(announced, 0);
    EXPECT_GE(announced - kAppears, 2);
    EXPECT_LE(announced - kAppears, kFps);
}

// Person A vanishes on the left; person B steps into view on the right so that B is
// confirmed a given number of frames after A's loss. B never gets A's id while it rests.
class IdQuarantine : public ::testing::TestWithParam<int> {};

Scene with(std::vector<fixture::Figure> people) {
    Scene s;
    s.people = std::move(people);
    return s;
}

TEST_P(IdQuarantine, FreedIdIsNotHandedOutAgainWithinASecond) {
    constexpr int kVanishes = 30;
    auto a = [](int f) { return f < kVanishes ? std::vector<fixture::Figure>{person(-1100, 2800)} : std::vector<fixture::Figure>{}; };
    // Dry runs: when A is lost, and how long B takes to be confirmed.
    Harness alone({}, false);
    for (int f = 0; f < kVanishes + 2 * kFps; ++f) {
        alone.step(with(a(f)));
    }
    const int lost = alone.firstFrameOf(TrackerEvent::Kind::LostUser);
    ASSERT_GT(lost, kVanishes);
    Harness bOnly({}, false);
    for (int f = 0; f < kFps; ++f) bOnly.step(with({person(1100, 2800)}));
    const int confirmDelay = bOnly.firstFrameOf(TrackerEvent::Kind::NewUser);
    ASSERT_GE(confirmDelay, 0);

    const int bAppears = lost + GetParam() - confirmDelay;
    ASSERT_GT(bAppears, kVanishes);
    Harness h({}, false);
    for (int f = 0; f < bAppears + kFps; ++f) {
        Scene s = with(a(f));
        if (f >= bAppears) s.people.push_back(person(1100, 2800));
        h.step(s);
    }
    ASSERT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 2);
    std::vector<fixture::LoggedEvent> announced;
    for (const fixture::LoggedEvent& e : h.events())
        if (e.event.kind == TrackerEvent::Kind::NewUser) announced.push_back(e);
    const UserId first = announced[0].event.user, second = announced[1].event.user;
    EXPECT_EQ(h.firstFrameOf(TrackerEvent::Kind::LostUser, first), lost);
    EXPECT_EQ(announced[1].frame, lost + GetParam());
    EXPECT_NE(second, first);
}

INSTANTIATE_TEST_SUITE_P(FramesAfterTheLoss, IdQuarantine, ::testing::Values(0, 1, 15, 28));

// A person carries a box in from the left, puts it down beside the feet and walks out
// to the left again.
constexpr int kBoxPutDown = 60, kCarrierLeaves = 75;

Scene boxCarriedInAndLeft(int f, bool withPerson = true) {
    Scene s;
    const float x = f < kCarrierLeaves ? std::min(-2800.0f + 60.0f * f, 0.0f) : -60.0f * (f - kCarrierLeaves);
    if (x > -2800 && withPerson) s.people.push_back(person(x, 2600));
    if (f < kBoxPutDown) fixture::addAll(s, fixture::carriedBox(x, 2600, kFloor, true));
    else fixture::addAll(s, fixture::carriedBox(320, 2600, kFloor, false));
    return s;
}

// The box is not a user, and the person's user is lost once the person has left.
TEST(Lifecycle, BoxLeftBehindIsNotAUser) {
    Harness h({}, false);
    for (int f = 0; f < kCarrierLeaves + 8 * kFps; ++f) h.step(boxCarriedInAndLeft(f));
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 1);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::LostUser), 1);
    EXPECT_TRUE(h.tracker().users().empty());
}

// Once the person is out of the image, no pixel is a user's: the user did not stay on
// the box the person walked away from.
TEST(Lifecycle, BoxLeftBehindIsNobodysOnceThePersonHasGone) {
    Harness h({}, false);
    const usertracker::CameraModel& camera = h.camera();
    std::vector<uint16_t> with(static_cast<size_t>(camera.width) * camera.height), without(with.size());
    int checked = 0;
    for (int f = 0; f < kCarrierLeaves + 4 * kFps; ++f) {
        h.step(boxCarriedInAndLeft(f));
        if (f < kCarrierLeaves) continue;
        boxCarriedInAndLeft(f).render(camera, with.data());
        boxCarriedInAndLeft(f, false).render(camera, without.data());
        if (with != without) continue;  // the person is still in view
        ++checked;
        const uint16_t* labels = h.tracker().labels();
        ASSERT_EQ(std::count_if(labels, labels + with.size(), [](uint16_t id) { return id != 0; }), 0) << "frame " << f;
    }
    EXPECT_GT(checked, 2 * kFps);
}


// The wall above the floor had no reading in a strip reaching the image's top (the
// sensor's shadow, never seen); an arm sweeps across it and uncovers it column by
// column. Uncovered background is not something moving: it never becomes a user.
TEST(Lifecycle, WallUncoveredBehindAMovingArmIsNotAUser) {
    Harness h({}, false);
    const usertracker::CameraModel& camera = h.camera();
    std::vector<uint16_t> room(static_cast<size_t>(camera.width) * camera.height), frame(room.size());
    Scene{}.render(camera, room.data());
    // The strip reaches from the image's top to 0.9 m above the floor on the wall.
    constexpr int kLeft = 240, kWidth = 160, kRows = 250, kStep = 10, kArmWidth = 20, kArmDepth = 1400, kSweepFrom = 60;
    for (int f = 0; f < 150; ++f) {
        frame = room;
        const int swept = std::clamp((f - kSweepFrom) * kStep, 0, kWidth);  // columns uncovered so far
        for (int y = 0; y < kRows; ++y)
            for (int x = kLeft + swept; x < kLeft + kWidth; ++x) {
                const bool arm = f >= kSweepFrom && x < kLeft + swept + kArmWidth;
                frame[static_cast<size_t>(y) * camera.width + x] = arm ? kArmDepth : 0;
            }
        h.step(frame.data());
        ASSERT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 0) << "frame " << f;
    }
}

// A child stands in front of an adult, who shows beside the child in pieces: no piece
// of the adult, 800 mm behind, joins the child's user.
TEST(Lifecycle, PieceBehindABodyIsNotPartOfIt) {
    Harness h({}, false);
    constexpr uint16_t kBetween = 2300;  // the child is nearer, the adult farther
    for (int f = 0; f < 3 * kFps; ++f) {
        Scene s;
        s.people.push_back(fixture::standingPerson(0, 1900, 1170, Arm::Down, Arm::Down, kFloor));
        s.people.push_back(fixture::standingPerson(-150, 2700, 1750, Arm::Down, Arm::Down, kFloor));
        h.step(s);
        if (f < kFps) continue;
        const uint16_t* labels = h.tracker().labels();
        const std::vector<uint16_t>& depth = h.depth();
        std::vector<int> near(usertracker::kMaxUsers + 1, 0), far(usertracker::kMaxUsers + 1, 0);
        for (size_t i = 0; i < depth.size(); ++i)
            if (labels[i] != 0 && depth[i] != 0) ++(depth[i] < kBetween ? near : far)[labels[i]];
        const int child = static_cast<int>(std::max_element(near.begin(), near.end()) - near.begin());
        ASSERT_GT(near[child], 0) << "frame " << f;
        EXPECT_EQ(far[child], 0) << "frame " << f;
    }
}

// Furniture drawn by the scene generator, in view from the first frame, through its
// sensor model: never a user.
struct FurnitureCase {
    friend void PrintTo(const FurnitureCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* statement;
};

class FurnitureNeverAUser : public ::testing::TestWithParam<FurnitureCase> {};

TEST_P(FurnitureNeverAUser, InViewFromTheFirstFrame) {
    Harness h({}, false);
    playScene(std::string("duration 8\nseed 7\nsensor height 1000\nroom width 6000 depth 5000 height 2700\n") +
                  GetParam().statement + "\n",
              h, [&h](int frame) {
                  EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 0) << "frame " << frame;
                  return h.countOf(TrackerEvent::Kind::NewUser) == 0;
              });
}

INSTANTIATE_TEST_SUITE_P(
    Generated, FurnitureNeverAUser,
    ::testing::Values(FurnitureCase{"PlantA", "plant fern at 300 2600 size 700 1400"},
                      FurnitureCase{"PlantB", "plant ficus at -400 3000 size 600 1700"},
                      FurnitureCase{"PlantD", "plant corner at 500 3400 size 700 1500"},
                      FurnitureCase{"PlantC", "plant palm at 0 2200 size 800 1200"},
                      FurnitureCase{"PlantAtTheSide", "plant corner at 1700 3600 height 1400"},
                      FurnitureCase{"CoatStandHat", "coatstand stand at 0 2500 height 1800 coats 2 hat"},
                      FurnitureCase{"CoatStandThree", "coatstand stand at -300 2800 height 1700 coats 3 hat"},
                      FurnitureCase{"CoatStandOne", "coatstand stand at 200 2300 height 1900 coats 1"},
                      FurnitureCase{"Lamp", "lamp light at 0 2600 height 1650"},
                      FurnitureCase{"OfficeChair", "officechair seat at 0 2200 yaw 20"},
                      FurnitureCase{"Chair", "chair seat at 0 2400 yaw -30"},
                      FurnitureCase{"Sofa", "sofa couch at 0 3200"},
                      FurnitureCase{"Armchair", "armchair seat at 300 2500 yaw 15"}),
    [](const auto& info) { return std::string(info.param.name); });

// A person stands beside a chair from the first frame, a hand on its back: the wall
// framed by the arm, the side and the chair (its top in the armpit) is no second user.
TEST(Lifecycle, HandOnAChairFromTheFirstFrameIsOneUser) {
    Harness h({}, false);
    playScene("duration 4\nseed 21\nsensor height 1000\nroom width 6000 depth 5000 height 2700\n"
              "chair c at 350 2500\nperson p height 1750\nkey p 0 pos 0 2500 face 0 left 30 20 20 20\n",
              h, [](int) { return true; });
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 1);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::LostUser), 0);
}

}  // namespace

namespace {

// A person seated on a chair, still from the first frame: the body, not movement,
// makes the user, though the piece ends a little inside the legs' band, or holds
// only a chair's leg through its lowest slice (the lower legs apart from the body).
struct SeatedCase {
    friend void PrintTo(const SeatedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* scene;
};

class PersonSeatedFromTheFirstFrame : public ::testing::TestWithParam<SeatedCase> {};

TEST_P(PersonSeatedFromTheFirstFrame, IsAUser) {
    Harness h({}, false);
    playScene(std::string("duration 3\nroom width 6000 depth 5000 height 2700\n") + GetParam().scene, h,
              [](int) { return true; });
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, PersonSeatedFromTheFirstFrame,
    ::testing::Values(SeatedCase{"EndsInsideTheBand",
                                 "seed 111\nsensor height 1000\nchair seat at 0 2200 seat 450\n"
                                 "person sitter height 1700 build 1.2\n"
                                 "key sitter 0 pos 0 2100 face 0 sit 450 right down\n"},
                      SeatedCase{"ChairLegBelow",
                                 "seed 108\nsensor height 1000\nchair seat at 0 2300 seat 450\n"
                                 "person sitter height 1700 build 1.1\n"
                                 "key sitter 0 pos 0 2100 face 0 sit 450 right down\n"},
                      SeatedCase{"ChairLegBelowNearer",
                                 "seed 105\nsensor height 1000\nchair seat at 0 2250 seat 450\n"
                                 "person sitter height 1700 build 1.1\n"
                                 "key sitter 0 pos 0 2100 face 0 sit 450 right down\n"},
                      SeatedCase{"ChairLegBelowShorter",
                                 "seed 1\nsensor height 900\nchair seat at 0 2050 seat 450\n"
                                 "person sitter height 1600 build 1.0\n"
                                 "key sitter 0 pos 0 1900 face 0 sit 450 right down\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two people side by side, the taller one's arm laid over the shorter one's
// shoulder: neither is retired while they stand there, though a shoulder is hidden.
TEST(Lifecycle, ArmOverAShoulderKeepsBothUsers) {
    const std::string text =
        "duration 6\nseed 103\nsensor height 1050\nroom width 6000 depth 5000 height 2700\n"
        "person tall height 1890 build 1.1\nperson short height 1560 build 0.9\n"
        "key tall 0 pos -260 2400 face 8\nkey short 0 pos 225 2420 face -5\n"
        "key tall 1.0 left down\nkey tall 2.0 left on short\n";
    Harness h({}, false);
    playScene(text, h, [](int) { return true; });
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::NewUser), 2);
    EXPECT_EQ(h.countOf(TrackerEvent::Kind::LostUser), 0);
}

}  // namespace
