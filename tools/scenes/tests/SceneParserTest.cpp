// Scene files: what a valid file describes, and a clear message for every mistake.
#include "Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using scenes::Scene;

TEST(SceneParser, ReadsEveryStatement) {
    const char* text =
        "# a comment line\n"
        "name living_room   # trailing comment\n"
        "duration 2.5\n"
        "seed 77\n"
        "sensor height 1200 model ideal\n"
        "room width 7000 depth 5500 height 3000 wall 1 2 3 floor 4 5 6 ceiling 7 8 9\n"
        "box desk at -100 2000 size 1400 750 700 yaw 30 lift 10 color 150 110 70\n"
        "person ann height 1200 build 0.8 skin 10 20 30 hair 40 50 60 shirt 70 80 90 trousers 100 110 120 shoes 1 1 1\n"
        "person bob\n"
        "key ann 0 pos 100 2500 face 90 lean 10 left psi right 10 20 30 40\n"
        "key ann 1.5 pos 200 2600\n"
        "key ann 2 right wave\n"
        "key bob 0 pos 0 3000\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(scenes::parseScene(text, "t.scene", &s, &error)) << error;
    EXPECT_EQ(s.name, "living_room");
    EXPECT_EQ(s.frames, 75);
    EXPECT_EQ(s.seed, 77u);
    EXPECT_EQ(s.sensorHeight, 1200.f);
    EXPECT_EQ(s.sensorModel, scenes::SensorModelKind::Ideal);
    EXPECT_EQ(s.room.width, 7000.f);
    EXPECT_EQ(s.room.depth, 5500.f);
    EXPECT_EQ(s.room.height, 3000.f);
    EXPECT_EQ(s.room.ceiling.b, 9);
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].name, "desk");
    EXPECT_EQ(s.boxes[0].x, -100.f);
    EXPECT_EQ(s.boxes[0].depth, 700.f);
    EXPECT_EQ(s.boxes[0].yaw, 30.f);
    EXPECT_EQ(s.boxes[0].lift, 10.f);
    EXPECT_EQ(s.boxes[0].color.g, 110);
    ASSERT_EQ(s.persons.size(), 2u);
    const scenes::Person& ann = s.persons[0];
    EXPECT_EQ(ann.height, 1200.f);
    EXPECT_FLOAT_EQ(ann.build, 0.8f);
    EXPECT_EQ(ann.trousers.r, 100);
    ASSERT_EQ(ann.position.size(), 2u);
    EXPECT_EQ(ann.position[1].time, 1.5);
    EXPECT_EQ(ann.position[1].value.z, 2600.f);
    ASSERT_EQ(ann.facing.size(), 1u);
    EXPECT_EQ(ann.facing[0].value, 90.f);
    ASSERT_EQ(ann.lean.size(), 1u);
    ASSERT_EQ(ann.leftArm.size(), 1u);
    EXPECT_EQ(ann.leftArm[0].value.upperRaise, 90.f);
    EXPECT_EQ(ann.leftArm[0].value.foreRaise, 180.f);
    ASSERT_EQ(ann.rightArm.size(), 2u);
    EXPECT_EQ(ann.rightArm[0].value.upperSwing, 20.f);
    EXPECT_EQ(ann.rightArm[0].value.foreSwing, 40.f);
    EXPECT_GT(ann.rightArm[1].value.wave, 0.f);
    EXPECT_EQ(s.persons[1].name, "bob");
    EXPECT_EQ(s.persons[1].height, 1750.f);
}

TEST(SceneParser, ReportsMistakesWithFileAndLine) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"duration 1\npersn ann\n", "bad.scene:2: unknown statement 'persn'"},
        {"duration fast\n", "bad.scene:1: duration must be a number, not 'fast'"},
        {"duration 0\n", "bad.scene:1: duration 0 is outside 0.0333333 to 600"},
        {"duration 1\nseed 1.5\n", "bad.scene:2: seed must be a whole number"},
        {"duration 1\nperson ann height 2500\n", "bad.scene:2: person height 2500 is outside 1000 to 2200"},
        {"duration 1\nperson ann height\n", "bad.scene:2: expected person height after 'height'"},
        {"duration 1\nperson ann shirt 10 20 300\n", "bad.scene:2: shirt colour 300 is outside 0 to 255"},
        {"duration 1\nperson ann hat 1\n", "bad.scene:2: unknown word 'hat' in 'person'"},
        {"duration 1\nkey ann 0 pos 0 2000\n", "bad.scene:2: unknown person 'ann' (declare it with 'person' first)"},
        {"duration 1\nperson ann\nkey ann 1 pos 0 2000\nkey ann 0.5 face 0\n",
         "bad.scene:4: key time 0.5 s comes before an earlier key of 'ann'"},
        {"duration 1\nperson ann\nkey ann 1 pos 0 2000\nkey ann 1 pos 5 2000\n",
         "bad.scene:4: 'ann' already has a pos key at 1 s"},
        {"duration 1\nperson ann\nkey ann 0 pos 0 2000 right salute\n",
         "bad.scene:3: unknown arm pose 'salute' (down, front, point, psi, wave, up, hip or four angles)"},
        {"duration 1\nperson ann\nkey ann 0 pos 0 2000 left 10 20 30\n",
         "bad.scene:3: expected forearm swing after '30'"},
        {"duration 1\nperson ann\nkey ann 0\n", "bad.scene:3: key of 'ann' sets nothing (pos, face, lean, left or right)"},
        {"duration 1\nperson ann\nkey ann 0 pos 0 100\n", "bad.scene:3: z 100 is outside 300 to 50000"},
        {"duration 1\nperson ann\n", "bad.scene:2: person 'ann' has no position key"},
        {"duration 1\nbox a at 0 1000 size 1 1 1\nperson a\n", "bad.scene:3: the name 'a' is already used by a box"},
        {"duration 1\nbox a at 0 1000\n", "bad.scene:2: box 'a' needs 'size <width> <height> <depth>'"},
        {"duration 1\nbox a size 1 1 1\n", "bad.scene:2: box 'a' needs 'at <x> <z>'"},
        {"duration 1\nseed 4 5\n", "bad.scene:2: unexpected '5' at the end of 'seed'"},
        {"duration 1\nsensor model magic\n", "bad.scene:2: unknown sensor model 'magic' (realistic or ideal)"},
        {"duration 1\nroom height 1500\nsensor height 1600\n", "bad.scene:3: the sensor must be below the ceiling"},
        {"duration 1\nsensor height 1600\nroom height 1500\n", "bad.scene:3: the sensor must be below the ceiling"},
        {"duration 1\nduration 1e999\n", "bad.scene:2: duration must be a number, not '1e999'"},
        {"seed 3\n", "bad.scene: the scene has no duration"},
    };
    for (const Case& c : cases) {
        Scene s;
        std::string error;
        EXPECT_FALSE(scenes::parseScene(c.text, "bad.scene", &s, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(SceneParser, LimitsTheNumberOfThings) {
    std::string text = "duration 1\n";
    for (size_t i = 0; i <= scenes::kMaxPersons; ++i) text += "person p" + std::to_string(i) + "\n";
    Scene s;
    std::string error;
    EXPECT_FALSE(scenes::parseScene(text, "many.scene", &s, &error));
    EXPECT_EQ(error, "many.scene:" + std::to_string(scenes::kMaxPersons + 2) + ": more than 100 persons");
}

TEST(SceneParser, LoadsFilesAndNamesSceneAfterTheFile) {
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "parser_" + std::to_string(getpid()) + ".scene";
    std::ofstream(path) << "duration 1\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(scenes::loadSceneFile(path, &s, &error)) << error;
    EXPECT_EQ(s.name, "parser_" + std::to_string(getpid()));
    EXPECT_EQ(s.frames, 30);
    std::remove(path.c_str());

    EXPECT_FALSE(scenes::loadSceneFile(path, &s, &error));
    EXPECT_EQ(error, path + ": cannot open the scene file");
}

}  // namespace
