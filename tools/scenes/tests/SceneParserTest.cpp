// Scene files: what a valid file describes, and a clear message for every mistake.
#include "Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using scenes::Scene;

// Parses one scene and checks the fields it fills, along with a few defaults for what the text
// leaves out. Size checks use ASSERT so that a short list stops the test before it is indexed.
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
    // Durations become frames at 30 per second: 2.5 s gives 75.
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
    // Box sizes are read as width, height, depth, so 700 is the third number of 1400 750 700.
    EXPECT_EQ(s.boxes[0].depth, 700.f);
    EXPECT_EQ(s.boxes[0].yaw, 30.f);
    EXPECT_EQ(s.boxes[0].lift, 10.f);
    EXPECT_EQ(s.boxes[0].color.g, 110);
    ASSERT_EQ(s.persons.size(), 2u);
    const scenes::Person& ann = s.persons[0];
    EXPECT_EQ(ann.height, 1200.f);
    // 0.8 has no exact binary form, so this allows a few units of rounding, while the whole
    // numbers around it are compared exactly.
    EXPECT_FLOAT_EQ(ann.build, 0.8f);
    EXPECT_EQ(ann.trousers.r, 100);
    // Each property keeps its own list of keys. The key at 2 s sets only the right arm, so
    // position has two entries, from 0 and 1.5 s, and facing has one.
    ASSERT_EQ(ann.position.size(), 2u);
    EXPECT_EQ(ann.position[1].time, 1.5);
    EXPECT_EQ(ann.position[1].value.z, 2600.f);
    ASSERT_EQ(ann.facing.size(), 1u);
    EXPECT_EQ(ann.facing[0].value, 90.f);
    ASSERT_EQ(ann.lean.size(), 1u);
    ASSERT_EQ(ann.leftArm.size(), 1u);
    // The named pose psi is stored as plain angles, in the same fields that four explicit numbers
    // fill.
    EXPECT_EQ(ann.leftArm[0].value.upperRaise, 90.f);
    EXPECT_EQ(ann.leftArm[0].value.foreRaise, 180.f);
    // One entry comes from the four angles at 0 s and one from the wave at 2 s.
    ASSERT_EQ(ann.rightArm.size(), 2u);
    // The four numbers 10 20 30 40 end in the swings at places two and four: 20 for the upper arm
    // and 40 for the forearm. Swapping the order would silently bend every hand-written pose.
    EXPECT_EQ(ann.rightArm[0].value.upperSwing, 20.f);
    EXPECT_EQ(ann.rightArm[0].value.foreSwing, 40.f);
    EXPECT_GT(ann.rightArm[1].value.wave, 0.f);
    EXPECT_EQ(s.persons[1].name, "bob");
    // Bob declares no height, so this pins the default.
    EXPECT_EQ(s.persons[1].height, 1750.f);
}

// Covers furniture, clothing, sitting, carrying and the extra sensor settings, then a bare scene
// for their defaults.
TEST(SceneParser, ReadsFurnitureBodiesSensorAndCarries) {
    const char* text =
        "duration 4\n"
        "family desk\n"
        "sensor height 1150 pitch 12.5 blank 15 mirror on\n"
        "chair c at 100 2000 yaw 30 seat 470 size 450 900 420 color 1 2 3\n"
        "officechair oc at -500 2100\n"
        "table t at 0 800 size 1400 700 650\n"
        "coatstand cs at 1500 3000 height 1750 coats 2 hat\n"
        "lamp l at -1500 3000 height 1600\n"
        "plant p at 2000 3500 height 900 size 500 900\n"
        "monitor m at 0 -60 yaw 180 lift 670 size 600 380\n"
        "box parcel at 0 2500 size 400 300 300\n"
        "person ann height 1100 hairstyle long clothes skirt sway 8\n"
        "person bob clothes coat\n"
        "key ann 0 pos 0 1000 sit 460 left on bob\n"
        "key ann 2 stand\n"
        "key bob 0 pos 500 2000\n"
        "carry bob parcel from 0.5 until 3\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(scenes::parseScene(text, "t.scene", &s, &error)) << error;
    EXPECT_EQ(s.family, "desk");
    EXPECT_EQ(s.sensorHeight, 1150.f);
    EXPECT_EQ(s.sensorPitch, 12.5f);
    EXPECT_EQ(s.blankFrames, 15);
    EXPECT_TRUE(s.mirror);
    // The parcel is a box and goes into boxes, so only the other seven pieces are counted here.
    ASSERT_EQ(s.furniture.size(), 7u);
    using K = scenes::FurnitureKind;
    const K kinds[] = {K::Chair, K::OfficeChair, K::Table, K::CoatStand, K::Lamp, K::Plant, K::Monitor};
    // Furniture keeps the order of its statements, and the fixed indices in the checks below
    // depend on that.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(s.furniture[i].kind, kinds[i]) << i;
    const scenes::Furniture& c = s.furniture[0];
    EXPECT_EQ(c.yaw, 30.f);
    EXPECT_EQ(c.seat, 470.f);
    EXPECT_EQ(c.height, 900.f);
    EXPECT_EQ(c.color.b, 3);
    EXPECT_EQ(s.furniture[3].coats, 2);
    EXPECT_TRUE(s.furniture[3].hat);
    // The office chair names no hat, so the flag must stay false and not leak from another piece.
    EXPECT_FALSE(s.furniture[1].hat);
    EXPECT_EQ(s.furniture[5].width, 500.f);
    EXPECT_EQ(s.furniture[6].lift, 670.f);
    EXPECT_EQ(s.furniture[4].height, 1600.f);
    const scenes::Person& ann = s.persons[0];
    EXPECT_EQ(ann.hairStyle, scenes::HairStyle::Long);
    EXPECT_EQ(ann.clothes, scenes::Clothes::Skirt);
    EXPECT_EQ(ann.sway, 8.f);
    EXPECT_EQ(s.persons[1].clothes, scenes::Clothes::Coat);
    ASSERT_EQ(ann.sitting.size(), 2u);
    EXPECT_EQ(ann.sitting[0].value.amount, 1.f);
    EXPECT_EQ(ann.sitting[0].value.seatHeight, 460.f);
    // Standing is stored as a key in the sitting list with amount 0. The stand statement gives no
    // height, so the entry keeps the 460 of the sit before it and the seat height does not jump
    // between the two keys.
    EXPECT_EQ(ann.sitting[1].value.amount, 0.f);
    EXPECT_EQ(ann.sitting[1].value.seatHeight, 460.f);
    ASSERT_EQ(ann.leftArm.size(), 1u);
    // restOn counts persons from 1: bob, at index 1, is stored as 2. The carry below counts from 0
    // and stores the same bob as 1, so the two numbers must not be mixed.
    EXPECT_EQ(ann.leftArm[0].value.restOn, 2);
    ASSERT_EQ(s.carries.size(), 1u);
    EXPECT_EQ(s.carries[0].person, 1u);
    // An index into boxes, not into furniture. The parcel is the first box although seven other
    // pieces precede it in the text.
    EXPECT_EQ(s.carries[0].box, 0u);
    EXPECT_EQ(s.carries[0].from, 0.5);
    EXPECT_EQ(s.carries[0].until, 3.0);

    // A scene holding nothing but a duration shows the values used when the optional statements
    // are absent.
    Scene plain;
    ASSERT_TRUE(scenes::parseScene("duration 1\n", "plain", &plain, &error)) << error;
    EXPECT_EQ(plain.family, "misc");
    EXPECT_EQ(plain.sensorPitch, 0.f);
    EXPECT_EQ(plain.blankFrames, 0);
    EXPECT_FALSE(plain.mirror);
}

// Each text holds one mistake, and the whole message is compared, with file name, line and
// wording. Rewording an error in the parser therefore means changing its case here.
TEST(SceneParser, ReportsMistakesWithFileAndLine) {
    struct Case { const char* text; const char* message; };
    // Some cases pin less obvious rules. The smallest duration, 0.0333333 s, is one frame. 1e999
    // overflows a double and is reported as no number. The ceiling check works whichever of sensor
    // and room comes first, and blames the later line. A missing duration has no line to point at,
    // so that message names only the file. A carry from 2 until 3 lasts 1 s, short of the required
    // 1.8, and one starting at 4 overlaps another that ends at 5.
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
         "bad.scene:3: unknown arm pose 'salute' (down, front, point, psi, wave, up, hip, on <person> or four angles)"},
        {"duration 1\nperson ann\nkey ann 0 pos 0 2000 left 10 20 30\n",
         "bad.scene:3: expected forearm swing after '30'"},
        {"duration 1\nperson ann\nkey ann 0\n", "bad.scene:3: key of 'ann' sets nothing (pos, face, lean, left, right, sit or stand)"},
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
        {"duration 1\nfamily\n", "bad.scene:2: expected a family name after 'family'"},
        {"duration 1\nsensor pitch 50\n", "bad.scene:2: sensor pitch 50 is outside -30 to 45"},
        {"duration 1\nsensor blank 2.5\n", "bad.scene:2: blank frames must be a whole number"},
        {"duration 1\nsensor mirror yes\n", "bad.scene:2: sensor mirror must be on or off, not 'yes'"},
        {"duration 1\nchair c yaw 10\n", "bad.scene:2: chair 'c' needs 'at <x> <z>'"},
        {"duration 1\nchair c at 0 1000 coats 2\n", "bad.scene:2: unknown word 'coats' in 'chair'"},
        {"duration 1\nchair c at 0 1000 seat 800 size 400 900 400\n",
         "bad.scene:2: chair 'c': the back must reach 150 mm above the seat"},
        {"duration 1\ntable t at 0 1000 size 1200 700\n", "bad.scene:2: expected depth after '700'"},
        {"duration 1\ncoatstand s at 0 3000 coats 7\n", "bad.scene:2: number of coats 7 is outside 0 to 4"},
        {"duration 1\nplant p at 0 3000 height 50\n", "bad.scene:2: height 50 is outside 300 to 3000"},
        {"duration 1\nbox a at 0 1000 size 1 1 1\nlamp a at 0 2000\n", "bad.scene:3: the name 'a' is already used by a box"},
        {"duration 1\nlamp a at 0 2000\nperson a\n", "bad.scene:3: the name 'a' is already used by a lamp"},
        {"duration 1\nperson a hairstyle curly\n", "bad.scene:2: unknown hair style 'curly' (short or long)"},
        {"duration 1\nperson a clothes toga\n", "bad.scene:2: unknown clothes 'toga' (fitted, loose, skirt or coat)"},
        {"duration 1\nperson a sway 80\n", "bad.scene:2: sway 80 is outside 0 to 50"},
        {"duration 1\nperson a\nkey a 0 pos 0 2000 sit 900\n", "bad.scene:3: seat height 900 is outside 250 to 800"},
        {"duration 1\nperson a\nkey a 0 pos 0 2000 sit\nkey a 0 stand\n", "bad.scene:4: 'a' already has a sit key at 0 s"},
        {"duration 1\nperson a\nkey a 0 pos 0 2000 left on a\n",
         "bad.scene:3: 'a' cannot rest a hand on their own shoulder"},
        {"duration 1\nperson a\nkey a 0 pos 0 2000 right on zoe\n",
         "bad.scene:3: unknown person 'zoe' (declare it with 'person' first)"},
        {"duration 9\nperson a\ncarry a b from 0 until 5\n", "bad.scene:3: unknown box 'b' (declare it with 'box' first)"},
        {"duration 9\nbox b at 0 1000 size 1 1 1\ncarry a b from 0 until 5\n",
         "bad.scene:3: unknown person 'a' (declare it with 'person' first)"},
        {"duration 9\nbox b at 0 1000 size 1 1 1\nperson a\ncarry a b at 0 until 5\n",
         "bad.scene:4: expected 'from <time>', not 'at'"},
        {"duration 9\nbox b at 0 1000 size 1 1 1\nperson a\ncarry a b from 0 to 5\n",
         "bad.scene:4: expected 'until <time>', not 'to'"},
        {"duration 9\nbox b at 0 1000 size 1 1 1\nperson a\ncarry a b from 2 until 3\n",
         "bad.scene:4: a carry must last at least 1.8 s"},
        {"duration 9\nbox b at 0 1000 size 1 1 1\nbox c at 0 1000 size 1 1 1\nperson a\n"
         "carry a b from 0 until 5\ncarry a c from 4 until 8\n",
         "bad.scene:6: 'a' carrying 'c' overlaps an earlier carry"},
    };
    for (const Case& c : cases) {
        // A fresh scene and message for each case, so that nothing left by one mistake can affect
        // the next.
        Scene s;
        std::string error;
        EXPECT_FALSE(scenes::parseScene(c.text, "bad.scene", &s, &error)) << c.text;
        // The input text is printed on failure because the table has no separate case names.
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(SceneParser, LimitsTheNumberOfThings) {
    std::string text = "duration 1\n";
    // The loop runs up to and including kMaxPersons, which declares exactly one person too many.
    for (size_t i = 0; i <= scenes::kMaxPersons; ++i) text += "person p" + std::to_string(i) + "\n";
    Scene s;
    std::string error;
    EXPECT_FALSE(scenes::parseScene(text, "many.scene", &s, &error));
    EXPECT_EQ(error, "many.scene:" + std::to_string(scenes::kMaxPersons + 2) + ": more than 100 persons");
}

TEST(SceneParser, LoadsFilesAndNamesSceneAfterTheFile) {
    const std::string dir = ::testing::TempDir();
    // The process id keeps test runs that share a temporary directory from overwriting each
    // other's file.
    const std::string path = dir + "parser_" + std::to_string(getpid()) + ".scene";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "duration 1\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(scenes::loadSceneFile(path, &s, &error)) << error;
    // The text has no name statement, so the name comes from the file name without directory and
    // extension.
    EXPECT_EQ(s.name, "parser_" + std::to_string(getpid()));
    EXPECT_EQ(s.frames, 30);
    // Removing the file cleans up and also sets up the next check, which loads the same path and
    // must fail.
    std::remove(path.c_str());

    EXPECT_FALSE(scenes::loadSceneFile(path, &s, &error));
    // The file could not be opened, so the message carries the full path and no line number.
    EXPECT_EQ(error, path + ": cannot open the scene file");
}

}  // namespace
