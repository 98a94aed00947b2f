// Scene files drawn from seeds: reproducible, varied, valid, and over the promised ranges.
#include "Motion.h"
#include "RandomScene.h"
#include "Renderer.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The text depends on the seed and on the length in seconds, the optional second argument, and on
// nothing that changes between calls, such as the time or a shared generator.
TEST(RandomScene, SameSeedSameTextOtherSeedOtherText) {
    const std::string a = scenes::randomSceneText(42), b = scenes::randomSceneText(42);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, scenes::randomSceneText(43));
    EXPECT_NE(a, scenes::randomSceneText(42, 6));
}

// Over a run of seeds: every scene parses, and together they cover the ranges.
TEST(RandomScene, ScenesAreValidAndCoverTheRanges) {
    // Scenes are checked one by one inside the loop, while these totals gather what all seeds
    // together have shown and are judged after it.
    std::set<std::string> families;
    std::set<scenes::FurnitureKind> kinds;
    // Smallest values start far too high and largest ones at 0, so the first scene replaces them.
    float lowest = 1e9f, highest = 0, shortest = 1e9f, tallest = 0, maxPitch = 0;
    int maxBlank = 0, mirrored = 0, sitting = 0, carrying = 0, resting = 0, fromBehind = 0, longHair = 0, loose = 0;
    size_t maxPeople = 0;
    bool empty = false;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        scenes::Scene s;
        std::string error;
        const std::string text = scenes::randomSceneText(seed);
        // The seed is in the scene name and the whole text in the failure output, so a bad scene
        // can be reproduced directly.
        ASSERT_TRUE(scenes::parseScene(text, "random_" + std::to_string(seed), &s, &error)) << error << "\n" << text;
        EXPECT_EQ(s.frames, 300);
        families.insert(s.family);
        for (const scenes::Furniture& f : s.furniture) kinds.insert(f.kind);
        lowest = std::min(lowest, s.sensorHeight), highest = std::max(highest, s.sensorHeight);
        maxPitch = std::max(maxPitch, s.sensorPitch);
        maxBlank = std::max(maxBlank, s.blankFrames);
        // A bool adds 0 or 1. The counters differ in unit: mirrored and carrying count scenes,
        // sitting, longHair and loose count persons, resting and fromBehind count keyframes.
        mirrored += s.mirror;
        carrying += !s.carries.empty();
        maxPeople = std::max(maxPeople, s.persons.size());
        empty = empty || s.persons.empty();
        for (const scenes::Person& p : s.persons) {
            shortest = std::min(shortest, p.height), tallest = std::max(tallest, p.height);
            sitting += !p.sitting.empty();
            longHair += p.hairStyle == scenes::HairStyle::Long;
            loose += p.clothes != scenes::Clothes::Fitted;
            EXPECT_GT(p.sway, 0.f) << seed;  // people standing still still move a little
            for (const auto& k : p.leftArm) resting += k.value.restOn != 0;
            for (const auto& k : p.facing) fromBehind += k.value == 180;
            bool seen = false;
            for (const auto& k : p.position) {
                // x is measured from the middle of the room, hence half the width, and z from the
                // sensor, hence the full depth.
                EXPECT_LT(std::abs(k.value.x), s.room.width / 2) << seed;
                EXPECT_LT(k.value.z, s.room.depth) << seed;
                // Half the horizontal field of view has a tangent of about 0.556, so at z = 2000 a
                // person is in view up to about 1110 to either side.
                const bool inView = std::abs(k.value.x) < k.value.z * std::tan(0.5 * 1.0144686);
                seen = seen || inView;
                // Keyframes outside the view, where people come from or go to, are exempt from the
                // distance rules below.
                if (!inView) continue;
                // Where people stand, 0.7 to 4.5 m away, nothing else stands.
                EXPECT_GE(k.value.z, 700.f) << seed;
                EXPECT_LE(k.value.z, 4500.f) << seed;
                for (const scenes::Furniture& f : s.furniture) {
                    // rfind with position 0 tests for a prefix, so any piece named seat_of_ and
                    // something is skipped, along with the desk.
                    const bool ownSeat = f.name == "desk" || f.name.rfind("seat_of_", 0) == 0;
                    if (!ownSeat) {
                        EXPECT_GT(std::hypot(f.x - k.value.x, f.z - k.value.z), 400.f) << seed << " " << f.name;
                    }
                }
                for (const scenes::Box& b : s.boxes) {
                    // Scenes with a carried box are left out as a whole, because the carrier has
                    // to come close to it.
                    if (s.carries.empty()) {
                        EXPECT_GT(std::hypot(b.x - k.value.x, b.z - k.value.z), 450.f) << seed << " " << b.name;
                    }
                }
            }
            // A person may start or end outside the view, but at least one keyframe must lie
            // inside it.
            EXPECT_TRUE(seen) << seed << " " << p.name;
        }
    }
    // Exact counts: a new family or furniture kind that the first series draws has to be added to
    // these numbers.
    EXPECT_EQ(families.size(), 11u);
    EXPECT_EQ(kinds.size(), 7u);
    // These limits check that the extremes are really reached. They hold for seeds 1 to 300 and
    // could fail over a shorter run without anything being wrong with a single scene.
    EXPECT_LT(lowest, 600.f);
    EXPECT_GT(highest, 1700.f);
    EXPECT_LT(shortest, 1150.f);
    EXPECT_GT(tallest, 1950.f);
    EXPECT_GE(maxPitch, 19.f);
    EXPECT_GE(maxBlank, 28);
    EXPECT_EQ(maxPeople, 4u);
    EXPECT_TRUE(empty);
    // Each trait must occur at least six times, so that it is a regular part of the mix and not a
    // lone lucky draw.
    for (int count : {mirrored, sitting, carrying, resting, fromBehind, longHair, loose}) EXPECT_GT(count, 5);
}

// Nobody walks through anybody or anything else, at any time of any scene.
TEST(RandomScene, PeopleKeepClearOfEachOtherAndOfFurniture) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        scenes::Scene s;
        std::string error;
        ASSERT_TRUE(scenes::parseScene(scenes::randomSceneText(seed), "random", &s, &error)) << error;
        // Samples the motion at every fifth frame, which also covers the way between two
        // keyframes; the test above looks at the keyframes alone.
        for (int frame = 0; frame < s.frames; frame += 5) {
            const double t = double(frame) / scenes::kFramesPerSecond;
            for (const scenes::Person& person : s.persons) {
                const scenes::FloorPoint p = scenes::sampleMotion(person, t).position;
                for (const scenes::Furniture& f : s.furniture) {
                    if (f.name == "desk" || f.name.rfind("seat_of_", 0) == 0) continue;  // a seated person's own
                    // Distances run to the centre of a piece, not to its edge, so broad pieces
                    // need a larger one.
                    const bool wide = f.kind == scenes::FurnitureKind::Table || f.kind == scenes::FurnitureKind::Monitor;
                    ASSERT_GT(std::hypot(p.x - f.x, p.z - f.z), wide ? 800.f : 350.f) << "seed " << seed << ", " << person.name << " in "
                                                                        << f.name << " at " << t << " s";
                }
                // The box named by the first carry is skipped, since its carrier walks with it;
                // other boxes must be avoided even in that scene.
                for (size_t box = 0; box < s.boxes.size(); ++box)
                    if (s.carries.empty() || s.carries[0].box != box) {
                        ASSERT_GT(std::hypot(p.x - s.boxes[box].x, p.z - s.boxes[box].z), 400.f)
                            << "seed " << seed << ", " << person.name << " in " << s.boxes[box].name << " at " << t << " s";
                    }
            }
            // Starting b after a visits each pair once and never compares a person with
            // themselves.
            for (size_t a = 0; a < s.persons.size(); ++a)
                for (size_t b = a + 1; b < s.persons.size(); ++b) {
                    const scenes::FloorPoint p = scenes::sampleMotion(s.persons[a], t).position;
                    const scenes::FloorPoint q = scenes::sampleMotion(s.persons[b], t).position;
                    // Shoulder to shoulder at the closest: the two half widths.
                    const float apart = 0.13f * (s.persons[a].height + s.persons[b].height);
                    // Two people 1750 tall must stay more than 0.13 * 3500 = 455 apart.
                    ASSERT_GT(std::hypot(p.x - q.x, p.z - q.z), apart)
                        << "seed " << seed << ", " << s.persons[a].name << " and " << s.persons[b].name << " at " << t << " s";
                }
        }
    }
}

}  // namespace

namespace {

// 64-bit FNV-1a: xor in a byte, then multiply by the prime, with unsigned overflow wrapping as
// intended. Reading the text as unsigned char keeps bytes above 127 from being sign-extended.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The seeds the tracker's figures are compared on (its tuning and validation seeds, 8 s
// each) and the first 300 seeds (10 s) give the scenes they always gave, to the byte.
TEST(RandomScene, FirstSeriesSeedsKeepTheirScenes) {
    struct Case { uint32_t seed; uint64_t hash; };
    // One changed byte in a scene changes its hash. An extra random draw, a reordered one or a
    // different number format in the generator is therefore enough to fail here, and new features
    // must leave these seeds' text alone.
    const Case cases[] = {
        {101u, 0x065aac510fb2d379ull},   {202u, 0xab338aae88839dd2ull},   {303u, 0xb235fcac3970d8c5ull},
        {404u, 0xec3e32ef9b564b62ull},   {505u, 0x5f7c3c6fe33fca98ull},   {606u, 0xc503dead1460729eull},
        {707u, 0x1c6cb4972ad852bcull},   {808u, 0x722917ba58b0b16bull},   {7919u, 0x631c0a658bb86acdull},
        {10007u, 0x63747fab622bfdc8ull}, {15013u, 0x93d1b01ab0d6232bull}, {20011u, 0x5b415bc4c3df9a48ull},
        {25013u, 0xa92c15b29b7de7eaull}, {30011u, 0x3f2e0077921a5904ull}, {35023u, 0x761480e8f31a7011ull},
        {40009u, 0x8fa16c903d8546c9ull}, {45007u, 0x2302bc6e5b1351e6ull}, {50021u, 0x17015e7131379b47ull},
        {55001u, 0xc9be1b0adf8392b5ull}, {60013u, 0xaea7cdd34241f4f6ull}, {65003u, 0xd9ebdc31e4732b8dull},
        {70001u, 0x856f20a82186c49aull}, {75011u, 0xf8983c8d04c53b7eull}, {80021u, 0x9d82bc282909ef7cull},
        {85009u, 0x5a24440955adbfd7ull}, {90001u, 0xf326c75dde18424eull}, {95003u, 0xd31814f1e303f941ull},
        {99991u, 0x930343b8aac09bb5ull}, {104729u, 0xb674cc951a23fe34ull},
    };
    for (const Case& c : cases) EXPECT_EQ(fnv1a(scenes::randomSceneText(c.seed, 8)), c.hash) << "seed " << c.seed;
    // One hash over 300 joined texts keeps the table short, but a failure only says that some seed
    // changed, not which one.
    std::string first300;
    for (uint32_t seed = 1; seed <= 300; ++seed) first300 += scenes::randomSceneText(seed);
    EXPECT_EQ(fnv1a(first300), 0x4722fa082c8d127aull);
}

// The second series' seeds of the tracker's sets keep the scenes they were measured on.
TEST(RandomScene, SeriesTwoSetSeedsKeepTheirScenes) {
    // The seeds of this table are above the range of a signed 32-bit int, so the type must stay
    // unsigned.
    struct Case { uint32_t seed; uint64_t hash; };
    const Case cases[] = {
        {3000000000u, 0x5f99928e9db03c12ull}, {3000000002u, 0x5f6e595fc15a3a76ull}, {3000000006u, 0x8eb21fd7d45ee4aaull},
        {3000000012u, 0x8f035b09be337fe9ull}, {3100000000u, 0xb392a136e8be29efull}, {3100000001u, 0x870961b545ce8a41ull},
        {3100000002u, 0x37cfa57b0bcd855bull}, {3100000003u, 0x536c2673df53c225ull}, {3100000004u, 0x1dbc62eb05d5809cull},
        {3100000006u, 0x91576804fb5d54dcull}, {3100000007u, 0xd431d27486d768b1ull}, {3100000010u, 0x7f16a9db35cb0a44ull},
        {3100000011u, 0x8cc00c4612790d02ull}, {3100000013u, 0xdbe151731abbad5bull}, {3100000016u, 0x8415a12022288715ull},
        {3100000033u, 0x6cfa758d558d7097ull}, {3100000034u, 0xf80fad396983567bull}, {3100000038u, 0xd7475bef016f6ccfull},
        {3100000040u, 0x09235e4065d5f0e2ull}, {3100000005u, 0x5b42f1be562d2da6ull}, {3100000014u, 0x323902dd5dbb69c0ull},
        {3100000019u, 0xbabb0cc2c7e6d798ull}, {3100000023u, 0x125c74039761c17full}, {3100000071u, 0x315d12cfe5b7791dull},
    };
    for (const Case& c : cases) EXPECT_EQ(fnv1a(scenes::randomSceneText(c.seed, 8)), c.hash) << "seed " << c.seed;
}

constexpr uint32_t kSeriesTwo = scenes::kSeriesTwoFirstSeed;
// Half the vertical field of view in radians, about 22.6 degrees. The elevation helpers work in
// degrees and convert it.
constexpr double kHalfViewUp = 0.5 * 0.7898466, kDegToRad = 3.14159265358979 / 180;

// Parses the 8 s scene of a seed. EXPECT is used because ASSERT can only leave a void function;
// after a parse error the test is marked as failed and goes on with whatever the parser left in
// the scene.
scenes::Scene seriesTwoScene(uint32_t seed) {
    scenes::Scene s;
    std::string error;
    const std::string text = scenes::randomSceneText(seed, 8);
    EXPECT_TRUE(scenes::parseScene(text, "random_" + std::to_string(seed), &s, &error)) << error << "\n" << text;
    return s;
}

// Degrees above the sensor's axis at which the level-frame point (height above floor, z) is seen.
double elevation(const scenes::Scene& s, double height, double z) {
    // Adding the pitch turns an angle against the horizontal into one against the tilted axis.
    // With the sensor 1000 high and a pitch of 10, a floor point at z = 1000 is at -45 + 10 = -35
    // degrees, which is below the view.
    return std::atan2(height - s.sensorHeight, z) / kDegToRad + s.sensorPitch;
}
bool belowView(const scenes::Scene& s, double height, double z) { return elevation(s, height, z) < -kHalfViewUp / kDegToRad; }
// True for everything under the upper edge, including points that are below the view altogether;
// it takes a check with belowView as well to know that a point is inside.
bool belowTopOfView(const scenes::Scene& s, double height, double z) { return elevation(s, height, z) < kHalfViewUp / kDegToRad; }

// Whether the middle of a body standing there is inside the view.
bool inView(scenes::FloorPoint p) { return std::abs(p.x) < p.z * std::tan(0.5 * 1.0144686); }

// Where the person ends up, even if that is out of view. Needs at least one position keyframe.
scenes::FloorPoint lastPlace(const scenes::Person& p) { return p.position.back().value; }

// Only an amount of exactly 1 counts; keyframes with a smaller amount do not make a person seated.
bool isSeated(const scenes::Person& p) {
    return std::any_of(p.sitting.begin(), p.sitting.end(), [](const auto& k) { return k.value.amount == 1; });
}

// What each family of the second series promises, over 300 seeds: it is drawn, and its
// people are placed and move as it says.
TEST(RandomScene, SeriesTwoFamiliesDoWhatTheySay) {
    // Counts scenes per family, to check after the loop that each is drawn and drawn often enough.
    std::map<std::string, int> families;
    std::set<scenes::FurnitureKind> kinds;
    for (uint32_t seed = kSeriesTwo; seed < kSeriesTwo + 300; ++seed) {
        const scenes::Scene s = seriesTwoScene(seed);
        ++families[s.family];
        for (const scenes::Furniture& f : s.furniture) kinds.insert(f.kind);
        if (s.family == "still-objects") {
            // Two or three of them in view from the first frame, and nothing else moves in before 1 s.
            int still = 0;
            for (const scenes::Furniture& f : s.furniture) {
                const bool kind = f.kind == scenes::FurnitureKind::CoatStand || f.kind == scenes::FurnitureKind::Lamp ||
                                  f.kind == scenes::FurnitureKind::Plant;
                // A piece counts if its kind, its name and its place all fit; being of the right
                // kind somewhere out of view is not enough.
                still += kind && f.name.find("_still_") != std::string::npos &&
                         std::abs(f.x) < f.z * std::tan(0.5 * 1.0144686);
            }
            EXPECT_GE(still, 2) << seed;
            for (const scenes::Person& p : s.persons)
                EXPECT_FALSE(inView(scenes::sampleMotion(p, 1.0).position)) << seed;
            // Skips the checks on the first person below, since a scene of this family may have no
            // people at all.
            continue;
        }
        // Fatal, because persons[0] is read next.
        ASSERT_FALSE(s.persons.empty()) << seed;
        const scenes::Person& first = s.persons[0];
        const scenes::FloorPoint at = lastPlace(first);
        if (s.family == "near-upper") {
            EXPECT_LE(at.z, 1500.f) << seed;
            EXPECT_TRUE(belowTopOfView(s, first.height, at.z)) << seed;  // the head in view
            // The hips, at 0.53 of the body height, may be hidden in two ways: a counter nearer to
            // the sensor that reaches above them, or the lower edge of the view. For a person 1800
            // tall the counter must be higher than 954.
            const bool counter = std::any_of(s.furniture.begin(), s.furniture.end(), [&](const scenes::Furniture& f) {
                return f.name == "counter_of_p1" && f.height > 0.53f * first.height && f.z < at.z;
            });
            EXPECT_TRUE(counter || belowView(s, 0.53 * first.height, at.z)) << seed;  // the hips out of it
        } else if (s.family == "desk-near") {
            EXPECT_TRUE(isSeated(first)) << seed;
            EXPECT_LE(at.z, 1300.f) << seed;
            // A seated person's height is taken as 480 plus 0.47 of the standing one: 1279 for
            // someone 1700 tall. Testing the standing height would reject scenes in which the head
            // is well in view.
            EXPECT_TRUE(belowTopOfView(s, 480 + 0.47 * first.height, at.z)) << seed;
        } else if (s.family == "still-pair") {
            EXPECT_GE(s.blankFrames, 8) << seed;
            ASSERT_GE(s.persons.size(), 2u) << seed;
            const scenes::Person& second = s.persons[1];
            EXPECT_EQ(first.position.size(), 1u) << seed;  // standing there from the first frame
            EXPECT_EQ(second.position.size(), 1u) << seed;
            // For two people 1700 tall the limit is 442 + 80 = 522. The test on keeping clear
            // demands more than 442, so the pair stands within a band of 80.
            EXPECT_LT(std::hypot(at.x - lastPlace(second).x, at.z - lastPlace(second).z),
                      0.13f * (first.height + second.height) + 80) << seed;
        } else if (s.family == "chair-beside") {
            // Beside it or behind it, or seated on it.
            const scenes::Furniture& chair = s.furniture[0];
            // The family's seat must be the first piece of furniture, and its back must rise at
            // least 150 above the seat, which rules out stools.
            EXPECT_TRUE(chair.kind != scenes::FurnitureKind::Sofa && chair.seat + 150 <= chair.height) << seed;
            if (chair.name == "seat_of_p1") {
                EXPECT_TRUE(isSeated(first)) << seed;
                // Takes the first moment at which the person is fully seated, because they may get
                // up and walk away later.
                const auto sat = std::find_if(first.sitting.begin(), first.sitting.end(),
                                              [](const auto& k) { return k.value.amount == 1; });
                const scenes::FloorPoint on = scenes::sampleMotion(first, sat->time).position;
                EXPECT_LT(std::hypot(on.x - chair.x, on.z - chair.z), 80.f) << seed;
            } else {
                EXPECT_EQ(chair.name, "chair_near_p1") << seed;
                // Measured from centre to centre, so half the chair and half the person are added
                // to a gap of 350: a chair 500 wide and a person 1700 tall give 250 + 221 + 350 =
                // 821.
                EXPECT_LT(std::hypot(at.x - chair.x, at.z - chair.z), 0.5f * chair.width + 0.13f * first.height + 350) << seed;
            }
        } else if (s.family == "sofa") {
            EXPECT_TRUE(isSeated(first)) << seed;
            EXPECT_TRUE(s.furniture[0].kind == scenes::FurnitureKind::Sofa || s.furniture[0].kind == scenes::FurnitureKind::Armchair);
        } else if (s.family == "re-enter") {
            // In view, out of it, and in view again.
            int changes = 0;
            // Starting from false makes the first appearance count as a change, even at time 0.
            // In, out and in again are then three changes.
            bool was = false;
            // Steps of 0.1 s can miss an absence that is shorter than that.
            for (double t = 0; t < 8; t += 0.1) {
                const bool in = inView(scenes::sampleMotion(first, t).position);
                changes += in != was;
                was = in;
            }
            EXPECT_GE(changes, 3) << seed;
            EXPECT_TRUE(was) << seed;
        } else if (s.family == "carry-left") {
            // Carried in, put down in view, and the carrier out of view at the end.
            ASSERT_EQ(s.carries.size(), 1u) << seed;
            EXPECT_EQ(s.carries[0].person, 0u) << seed;
            // Leaves at least 2 of the 8 seconds for walking out of view.
            EXPECT_LT(s.carries[0].until, 6.0) << seed;
            const scenes::FloorPoint put = scenes::sampleMotion(first, s.carries[0].until).position;
            EXPECT_TRUE(inView(put)) << seed;
            // The spot is on the floor, 450 nearer to the sensor than the carrier, and must not
            // drop under the lower edge of the view.
            EXPECT_FALSE(belowView(s, 0, put.z - 450)) << seed;  // where the box stands
            EXPECT_FALSE(inView(scenes::sampleMotion(first, 8.0).position)) << seed;
        } else if (s.family == "turning") {
            float lo = 1e9f, hi = -1e9f;
            // Compares the extremes over the keyframes, so several small turns in one direction
            // add up, while turning back and forth does not.
            for (const auto& k : first.facing) lo = std::min(lo, k.value), hi = std::max(hi, k.value);
            EXPECT_GE(hi - lo, 90.f) << seed;
        } else if (s.family == "child-adult") {
            ASSERT_GE(s.persons.size(), 2u) << seed;
            EXPECT_LE(first.height, 1350.f) << seed;
            EXPECT_GE(s.persons[1].height, 1750.f) << seed;
        } else {
            // A family without a branch above fails here, so that a new one cannot be added
            // without stating what it promises.
            ADD_FAILURE() << "seed " << seed << ": family " << s.family;
        }
    }
    EXPECT_EQ(families.size(), 10u);
    // An even draw would give 30 scenes per family; half of that is required.
    for (const auto& [family, count] : families) EXPECT_GE(count, 15) << family;
    EXPECT_TRUE(kinds.count(scenes::FurnitureKind::Sofa) && kinds.count(scenes::FurnitureKind::Armchair));
}

// Distance from a floor point to a piece's footprint (its turned rectangle; 0 inside).
float toFootprint(const scenes::Furniture& f, scenes::FloorPoint p) {
    // The offset is turned into the piece's own axes, after which the rectangle is upright and
    // each side can be handled separately.
    const float a = f.yaw * float(kDegToRad), dx = p.x - f.x, dz = p.z - f.z;
    // Distance beyond the side, negative between the sides. For a piece 1000 wide and 500 deep
    // with no yaw, a point 800 to the side gives u = 300 and v = -250.
    const float u = std::abs(dx * std::cos(a) + dz * std::sin(a)) - f.width / 2;
    const float v = std::abs(-dx * std::sin(a) + dz * std::cos(a)) - f.depth / 2;
    // Clamping drops the directions in which the point lies within the piece: the example gives
    // hypot(300, 0) = 300, a point off a corner gives the diagonal, and one inside gives 0.
    return std::hypot(std::max(u, 0.f), std::max(v, 0.f));
}

// In the second series too nobody walks through anybody, nor through a piece of
// furniture (but the seat they sit on and the counter or desk they stand at).
TEST(RandomScene, SeriesTwoPeopleKeepClearOfEachOtherAndOfFurniture) {
    // Works like the test for the first series, but measures to the edge of the turned footprint,
    // so long pieces such as sofas need no special distance.
    for (uint32_t seed = kSeriesTwo; seed < kSeriesTwo + 300; ++seed) {
        const scenes::Scene s = seriesTwoScene(seed);
        for (int frame = 0; frame < s.frames; frame += 5) {
            const double t = double(frame) / scenes::kFramesPerSecond;
            for (const scenes::Person& person : s.persons) {
                const scenes::FloorPoint p = scenes::sampleMotion(person, t).position;
                for (const scenes::Furniture& f : s.furniture) {
                    // Pieces that belong to a person carry _of_ in their name, like seat_of_p1 or
                    // counter_of_p1. The match ignores the owner, so they are skipped for
                    // everybody in the scene.
                    if (f.name == "desk" || f.name.find("_of_") != std::string::npos) continue;
                    if (f.kind == scenes::FurnitureKind::Monitor) continue;  // on a table
                    ASSERT_GT(toFootprint(f, p), 80.f) << "seed " << seed << ", " << person.name << " in " << f.name << " at " << t;
                }
                // Boxes are measured to their centre, and none is exempt here: a carrier too must
                // stay more than 400 from the place the scene lists for the box.
                for (const scenes::Box& b : s.boxes)
                    ASSERT_GT(std::hypot(p.x - b.x, p.z - b.z), 400.f) << "seed " << seed << ", " << person.name << " in " << b.name;
            }
            for (size_t a = 0; a < s.persons.size(); ++a)
                for (size_t b = a + 1; b < s.persons.size(); ++b) {
                    const scenes::FloorPoint p = scenes::sampleMotion(s.persons[a], t).position;
                    const scenes::FloorPoint q = scenes::sampleMotion(s.persons[b], t).position;
                    ASSERT_GT(std::hypot(p.x - q.x, p.z - q.z), 0.13f * (s.persons[a].height + s.persons[b].height))
                        << "seed " << seed << ", " << s.persons[a].name << " and " << s.persons[b].name << " at " << t;
                }
        }
    }
}

// In the second series the furniture drawn around the theme never stands between the
// sensor and the last place in view where a person stands.
TEST(RandomScene, SeriesTwoFurnitureHidesNobody) {
    // Accepts names that end in an underscore and digits only. A name ending in _3 passes,
    // seat_of_p1 does not because of the p, desk has no underscore, and names with _still_ are
    // ruled out although they may end in a number.
    auto generic = [](const std::string& name) {
        const size_t u = name.rfind('_');
        return u != std::string::npos && name.find_first_not_of("0123456789", u + 1) == std::string::npos &&
               name.find("_still_") == std::string::npos;
    };
    for (uint32_t seed = kSeriesTwo; seed < kSeriesTwo + 300; ++seed) {
        const scenes::Scene s = seriesTwoScene(seed);
        std::vector<std::pair<scenes::FloorPoint, float>> pieces;  // place, half width
        // The larger side is used whatever the yaw, so a narrow piece seen end-on is judged wider
        // than it looks, which errs on the strict side.
        for (const scenes::Furniture& f : s.furniture)
            if (generic(f.name)) pieces.push_back({{f.x, f.z}, 0.5f * std::max(f.width, f.depth)});
        for (const scenes::Box& b : s.boxes)
            if (generic(b.name)) pieces.push_back({{b.x, b.z}, 0.5f * std::max(b.width, b.depth)});
        for (const scenes::Person& person : s.persons) {
            // Searches backwards, since a person may walk out after standing in view and the final
            // keyframe would then be the wrong place.
            const auto last = std::find_if(person.position.rbegin(), person.position.rend(),
                                           [](const auto& k) { return inView(k.value); });
            // Nobody can be hidden who has no keyframe in view.
            if (last == person.position.rend()) continue;
            const scenes::FloorPoint p = last->value;
            for (const auto& [at, half] : pieces) {
                // A piece at the same distance or farther away cannot cover the person.
                if (at.z >= p.z) continue;
                // Compares directions from the sensor in radians, with small widths taken as width
                // / distance. A piece of half width 300 at z = 2000 covers 0.15, a person at z =
                // 4000 gets 200 / 4000 = 0.05, so the two must be more than 0.2 apart, about 11.5
                // degrees.
                EXPECT_GT(std::abs(std::atan2(p.x, p.z) - std::atan2(at.x, at.z)), half / at.z + 200 / p.z)
                    << "seed " << seed << ": a piece at " << at.x << " " << at.z << " hides " << person.name;
            }
        }
    }
}

// Near the sensor, seated at a desk or standing, the rendered head is in view and not
// hidden, and the chest inside the image, once the person has come to the place.
TEST(RandomScene, SeriesTwoNearUpperBodyInView) {
    // Counts the scenes that were rendered, because most seeds are skipped and the test must not
    // pass on an empty selection.
    int scenesSeen = 0;
    for (uint32_t seed = kSeriesTwo; seed < kSeriesTwo + 150; ++seed) {
        const scenes::Scene s = seriesTwoScene(seed);
        if (s.family != "desk-near" && s.family != "near-upper") continue;
        ++scenesSeen;
        scenes::Renderer r(s);
        std::vector<uint16_t> depth(size_t(r.width()) * r.height());
        // The person is in place after the last position keyframe, and nobody is drawn before the
        // blank frames are over, so the later of the two counts, plus half a second to settle.
        const double arrived = std::max(s.persons[0].position.back().time, double(s.blankFrames) / scenes::kFramesPerSecond) + 0.5;
        // Just after arrival, halfway to the end and shortly before it: arriving at 3 s gives 3,
        // 5.5 and 7.9 s.
        for (double t : {arrived, 0.5 * (arrived + 8), 7.9}) {
            scenes::TruthFrame truth;
            // No colour image is asked for; the checks use only the joints in the truth.
            ASSERT_TRUE(r.renderFrame(int(t * scenes::kFramesPerSecond) - 1, depth.data(), nullptr, &truth));
            const scenes::PersonTruth& p = truth.persons[0];
            const scenes::Vec3 chest = p.joints[scenes::kTorso].projective;
            EXPECT_TRUE(p.joints[scenes::kHead].visible) << "seed " << seed << " (" << s.family << ") at " << t << " s";
            // Only the position inside the image is required of the chest. Unlike the head it may
            // be hidden, for instance by a desk or a counter.
            EXPECT_TRUE(chest.x >= 0 && chest.x < r.width() && chest.y >= 0 && chest.y < r.height())
                << "seed " << seed << " (" << s.family << ") at " << t << " s";
        }
    }
    EXPECT_GE(scenesSeen, 20);
}

}  // namespace
