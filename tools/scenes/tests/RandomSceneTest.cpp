// Scene files drawn from seeds: reproducible, varied, valid, and over the promised ranges.
#include "Motion.h"
#include "RandomScene.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

TEST(RandomScene, SameSeedSameTextOtherSeedOtherText) {
    const std::string a = scenes::randomSceneText(42), b = scenes::randomSceneText(42);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, scenes::randomSceneText(43));
    EXPECT_NE(a, scenes::randomSceneText(42, 6));
}

// Over a run of seeds: every scene parses, and together they cover the ranges.
TEST(RandomScene, ScenesAreValidAndCoverTheRanges) {
    std::set<std::string> families;
    std::set<scenes::FurnitureKind> kinds;
    float lowest = 1e9f, highest = 0, shortest = 1e9f, tallest = 0, maxPitch = 0;
    int maxBlank = 0, mirrored = 0, sitting = 0, carrying = 0, resting = 0, fromBehind = 0, longHair = 0, loose = 0;
    size_t maxPeople = 0;
    bool empty = false;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        scenes::Scene s;
        std::string error;
        const std::string text = scenes::randomSceneText(seed);
        ASSERT_TRUE(scenes::parseScene(text, "random_" + std::to_string(seed), &s, &error)) << error << "\n" << text;
        EXPECT_EQ(s.frames, 300);
        families.insert(s.family);
        for (const scenes::Furniture& f : s.furniture) kinds.insert(f.kind);
        lowest = std::min(lowest, s.sensorHeight), highest = std::max(highest, s.sensorHeight);
        maxPitch = std::max(maxPitch, s.sensorPitch);
        maxBlank = std::max(maxBlank, s.blankFrames);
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
                EXPECT_LT(std::abs(k.value.x), s.room.width / 2) << seed;
                EXPECT_LT(k.value.z, s.room.depth) << seed;
                const bool inView = std::abs(k.value.x) < k.value.z * std::tan(0.5 * 1.0144686);
                seen = seen || inView;
                if (!inView) continue;
                // Where people stand, 0.7 to 4.5 m away, nothing else stands.
                EXPECT_GE(k.value.z, 700.f) << seed;
                EXPECT_LE(k.value.z, 4500.f) << seed;
                for (const scenes::Furniture& f : s.furniture) {
                    const bool ownSeat = f.name == "desk" || f.name.rfind("seat_of_", 0) == 0;
                    if (!ownSeat) {
                        EXPECT_GT(std::hypot(f.x - k.value.x, f.z - k.value.z), 400.f) << seed << " " << f.name;
                    }
                }
                for (const scenes::Box& b : s.boxes) {
                    if (s.carries.empty()) {
                        EXPECT_GT(std::hypot(b.x - k.value.x, b.z - k.value.z), 450.f) << seed << " " << b.name;
                    }
                }
            }
            EXPECT_TRUE(seen) << seed << " " << p.name;
        }
    }
    EXPECT_EQ(families.size(), 11u);
    EXPECT_EQ(kinds.size(), 7u);
    EXPECT_LT(lowest, 600.f);
    EXPECT_GT(highest, 1700.f);
    EXPECT_LT(shortest, 1150.f);
    EXPECT_GT(tallest, 1950.f);
    EXPECT_GE(maxPitch, 19.f);
    EXPECT_GE(maxBlank, 28);
    EXPECT_EQ(maxPeople, 4u);
    EXPECT_TRUE(empty);
    for (int count : {mirrored, sitting, carrying, resting, fromBehind, longHair, loose}) EXPECT_GT(count, 5);
}

// Nobody walks through anybody or anything else, at any time of any scene.
TEST(RandomScene, PeopleKeepClearOfEachOtherAndOfFurniture) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        scenes::Scene s;
        std::string error;
        ASSERT_TRUE(scenes::parseScene(scenes::randomSceneText(seed), "random", &s, &error)) << error;
        for (int frame = 0; frame < s.frames; frame += 5) {
            const double t = double(frame) / scenes::kFramesPerSecond;
            for (const scenes::Person& person : s.persons) {
                const scenes::FloorPoint p = scenes::sampleMotion(person, t).position;
                for (const scenes::Furniture& f : s.furniture) {
                    if (f.name == "desk" || f.name.rfind("seat_of_", 0) == 0) continue;  // a seated person's own
                    const bool wide = f.kind == scenes::FurnitureKind::Table || f.kind == scenes::FurnitureKind::Monitor;
                    ASSERT_GT(std::hypot(p.x - f.x, p.z - f.z), wide ? 800.f : 350.f) << "seed " << seed << ", " << person.name << " in "
                                                                        << f.name << " at " << t << " s";
                }
                for (size_t box = 0; box < s.boxes.size(); ++box)
                    if (s.carries.empty() || s.carries[0].box != box) {
                        ASSERT_GT(std::hypot(p.x - s.boxes[box].x, p.z - s.boxes[box].z), 400.f)
                            << "seed " << seed << ", " << person.name << " in " << s.boxes[box].name << " at " << t << " s";
                    }
            }
            for (size_t a = 0; a < s.persons.size(); ++a)
                for (size_t b = a + 1; b < s.persons.size(); ++b) {
                    const scenes::FloorPoint p = scenes::sampleMotion(s.persons[a], t).position;
                    const scenes::FloorPoint q = scenes::sampleMotion(s.persons[b], t).position;
                    // Shoulder to shoulder at the closest: the two half widths.
                    const float apart = 0.13f * (s.persons[a].height + s.persons[b].height);
                    ASSERT_GT(std::hypot(p.x - q.x, p.z - q.z), apart)
                        << "seed " << seed << ", " << s.persons[a].name << " and " << s.persons[b].name << " at " << t << " s";
                }
        }
    }
}

}  // namespace
