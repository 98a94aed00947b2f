// What the richer scenes promise, each checked on a few rendered frames against
// geometry worked out here: furniture with gaps, a pitched sensor's floor, blank
// first frames, the mirror, standing sway, sitting, carrying, touching, clothes.
#include "Renderer.h"
#include "SceneTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using scenes::Renderer;
using scenes::TruthFrame;
using scenes::Vec3;
using scenes::testing::sceneFrom;

using scenes::testing::Frame;
using scenes::testing::kH;
using scenes::testing::kW;
using scenes::testing::render;

Frame renderScene(const std::string& text, int index = 0) {
    Renderer r(sceneFrom(text));
    return render(r, index);
}

const std::string kIdealRoom = "duration 1\nsensor model ideal\nroom width 6000 depth 5000 height 2700\n";

// Pixels nearer than the empty room by more than 30 mm.
int pixelsInFront(const Frame& f, const Frame& empty) {
    int n = 0;
    for (int i = 0; i < kW * kH; ++i) n += f.depth[i] + 30 < empty.depth[i];
    return n;
}

TEST(Furniture, EveryKindStandsInTheRoom) {
    const Frame empty = renderScene(kIdealRoom);
    struct Case { const char* statement; int atLeast, atMost; };
    const Case cases[] = {
        {"chair c at 0 2500", 3000, 20000},
        {"officechair c at 0 2500", 4000, 25000},
        {"table t at 0 2500", 8000, 40000},
        {"coatstand s at 0 2500 coats 0", 1500, 12000},
        {"coatstand s at 0 2500 coats 3 hat", 15000, 60000},
        {"lamp l at 0 2500", 2000, 20000},
        {"plant p at 0 2500", 8000, 40000},
        {"monitor m at 0 2500", 3000, 20000},
        {"sofa s at 0 2500", 40000, 110000},
        {"armchair a at 0 2500", 15000, 55000},
    };
    for (const Case& c : cases) {
        const int n = pixelsInFront(renderScene(kIdealRoom + c.statement + "\n"), empty);
        EXPECT_GE(n, c.atLeast) << c.statement;
        EXPECT_LE(n, c.atMost) << c.statement;
    }
}

// Along a row at knee height the chair shows its legs with the room between them, and
// above the seat the room shows between seat and backrest.
TEST(Furniture, ChairLegsAndBackLeaveGaps) {
    const std::string text = kIdealRoom + "sensor height 700\nchair c at 0 2000 seat 450 size 460 900 460\n";
    Renderer r(sceneFrom(text));
    const Frame f = render(r, 0), empty = renderScene(kIdealRoom + "sensor height 700\n");
    auto runsInFront = [&](float heightAboveFloor, float z) {
        const Vec3 p = r.camera().toProjective(Vec3{0, heightAboveFloor - 700, z});
        const int y = int(std::lround(p.y));
        int runs = 0;
        bool inside = false;
        for (int x = 0; x < kW; ++x) {
            const bool near = f.depth[y * kW + x] + 30 < empty.depth[y * kW + x];
            runs += near && !inside;
            inside = near;
        }
        return runs;
    };
    EXPECT_GE(runsInFront(200, 1770), 2);  // the front legs, with the back legs seen between them
    EXPECT_LE(runsInFront(200, 1770), 4);
    EXPECT_EQ(runsInFront(560, 2200), 2);  // above the seat, below the backrest: the two uprights
    EXPECT_EQ(runsInFront(780, 2200), 1);  // the backrest
}

// A sofa: between the arms the seat shows the back cushion well behind the arms' fronts;
// below the plinth the room shows between its short legs.
TEST(Furniture, SofaArmsBackAndLegs) {
    const std::string room = kIdealRoom + "sensor height 700\n";
    Renderer r(sceneFrom(room + "sofa s at 0 2500 seat 430 size 1800 850 900\n"));
    const Frame f = render(r, 0), empty = renderScene(room);
    auto depthAt = [&](float x, float heightAboveFloor, float z) {
        const Vec3 p = r.camera().toProjective(Vec3{x, heightAboveFloor - 700, z});
        return int(f.depth[int(std::lround(p.y)) * kW + int(std::lround(p.x))]);
    };
    const int arm = depthAt(800, 540, 2050), middle = depthAt(0, 540, 2050);
    EXPECT_NEAR(arm, 2050, 30);
    EXPECT_GT(middle, arm + 400);  // the back cushion, beyond the seat
    EXPECT_LT(middle, 2950);       // not the wall
    const Vec3 legs = r.camera().toProjective(Vec3{0, 45 - 700, 2050});
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < kW; ++x) {
        const int i = int(std::lround(legs.y)) * kW + x;
        const bool near = f.depth[i] + 30 < empty.depth[i];
        runs += near && !inside;
        inside = near;
    }
    EXPECT_GE(runs, 2);
}

// Floor points seen by a pitched sensor lie on a plane tilted by the pitch, at the
// sensor's height; a standing person's ankles lie just above it.
TEST(Sensor, PitchTiltsTheFloorByThePitch) {
    for (float pitch : {0.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        Renderer r(sceneFrom(kIdealRoom + "sensor height 1200 pitch " + std::to_string(pitch) +
                             "\nperson a height 1700\nkey a 0 pos 0 2500\n"));
        const Frame f = render(r, 0);
        const float p = pitch * scenes::kDegToRad;
        const Vec3 up{0, std::cos(p), -std::sin(p)};  // the room's up in the sensor's frame
        int floorPoints = 0;
        double worst = 0;
        for (int y = kH - 60; y < kH; y += 7)
            for (int x = 10; x < 200; x += 9) {
                const uint16_t d = f.depth[y * kW + x];
                if (!d || f.labels[y * kW + x]) continue;
                const Vec3 w = r.camera().toRealWorld(Vec3{float(x), float(y), float(d)});
                worst = std::max(worst, std::fabs(double(scenes::dot(w, up)) + 1200));
                ++floorPoints;
            }
        EXPECT_GT(floorPoints, 100);
        EXPECT_LT(worst, 6.0);  // depth rounded to 1 mm, far points
        for (int foot : {scenes::kLeftFoot, scenes::kRightFoot}) {
            const float above = scenes::dot(f.truth.persons[0].joints[foot].real, up) + 1200;
            EXPECT_NEAR(above, 0.039f * 1700, 5.0f);
        }
        // A straight person stands along the room's up, not the sensor's.
        const Vec3 body = f.truth.persons[0].joints[scenes::kHead].real - f.truth.persons[0].joints[scenes::kTorso].real;
        EXPECT_GT(scenes::dot(scenes::normalize(body), up), 0.999f);
    }
}

TEST(Sensor, BlankFramesCarryNothing) {
    Renderer r(sceneFrom("duration 1\nsensor blank 3\nperson a\nkey a 0 pos 0 2400\n"));
    for (int index = 0; index < 5; ++index) {
        const Frame f = render(r, index);
        const bool blank = index < 3;
        const size_t readings = size_t(std::count_if(f.depth.begin(), f.depth.end(), [](uint16_t d) { return d != 0; }));
        const size_t lit = size_t(std::count_if(f.rgb.begin(), f.rgb.end(), [](uint8_t c) { return c != 0; }));
        const scenes::PersonTruth& p = f.truth.persons[0];
        EXPECT_EQ(readings == 0, blank) << index;
        EXPECT_EQ(lit == 0, blank) << index;
        EXPECT_EQ(p.visiblePixels == 0, blank) << index;
        EXPECT_EQ(p.joints[scenes::kHead].visible, !blank) << index;
        EXPECT_EQ(f.truth.frameId, index + 1);
    }
}

// The mirrored stream is the plain one flipped left-right, sensor noise and all, and
// its truth is where a client of that stream finds the joints.
TEST(Sensor, MirrorFlipsImageAndTruth) {
    const std::string scene = "duration 1\nseed 4\nsensor height 1100 pitch 5 mirror ";
    const std::string rest = "\nbox b at 900 2600 size 500 800 500\nperson a\nkey a 0 pos -400 2300 right point\n";
    const Frame plain = renderScene(scene + "off" + rest), mirrored = renderScene(scene + "on" + rest);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int i = y * kW + x, m = y * kW + (kW - 1 - x);
            ASSERT_EQ(mirrored.depth[i], plain.depth[m]) << x << ", " << y;
            ASSERT_EQ(mirrored.labels[i], plain.labels[m]) << x << ", " << y;
            ASSERT_EQ(mirrored.rgb[3 * i + 1], plain.rgb[3 * m + 1]) << x << ", " << y;
        }
    const scenes::Camera camera;
    const scenes::PersonTruth &p = plain.truth.persons[0], &q = mirrored.truth.persons[0];
    EXPECT_EQ(p.visiblePixels, q.visiblePixels);
    for (int j = 0; j < scenes::kJointCount; ++j) {
        const scenes::JointTruth &a = p.joints[j], &b = q.joints[j];
        EXPECT_NEAR(b.projective.x, kW - 1 - a.projective.x, 1e-3) << scenes::jointName(j);
        EXPECT_NEAR(b.projective.y, a.projective.y, 1e-3) << scenes::jointName(j);
        EXPECT_EQ(b.projective.z, a.projective.z) << scenes::jointName(j);
        const Vec3 back = camera.toRealWorld(b.projective);
        EXPECT_NEAR(back.x, b.real.x, 0.05) << scenes::jointName(j);
        EXPECT_NEAR(b.real.x, -a.real.x, 0.003 * a.real.z) << scenes::jointName(j);  // a pixel's width
        EXPECT_EQ(b.visible, a.visible) << scenes::jointName(j);
    }
    // The person faces the sensor: the own right hand is on the image's left, mirrored on its right.
    EXPECT_LT(p.joints[scenes::kRightHand].projective.x, p.joints[scenes::kLeftHand].projective.x);
    EXPECT_GT(q.joints[scenes::kRightHand].projective.x, q.joints[scenes::kLeftHand].projective.x);
}

// Someone standing still with sway is never the same two frames running, but stays
// within a few centimetres; without sway an ideal sensor sees identical frames.
TEST(People, StandingStillSwaysALittle) {
    for (int sway : {0, 10}) {
        SCOPED_TRACE("sway " + std::to_string(sway));
        Renderer r(sceneFrom(kIdealRoom + "person a sway " + std::to_string(sway) + "\nkey a 0 pos 0 2500\n"));
        const Frame first = render(r, 0);
        for (int index : {1, 15, 29}) {
            const Frame f = render(r, index);
            EXPECT_EQ(f.depth == first.depth, sway == 0) << index;
            const Vec3 d = f.truth.persons[0].joints[scenes::kHead].real - first.truth.persons[0].joints[scenes::kHead].real;
            EXPECT_LT(scenes::length(d), 40.f) << index;
            if (sway) {
                EXPECT_GT(scenes::length(d), 0.05f) << index;
            }
        }
    }
}

// Seated: thighs level at the seat, knees bent, feet on the floor; hips lower than standing.
TEST(People, SittingOnASeat) {
    const Frame f = renderScene(kIdealRoom + "chair c at 0 2500 yaw 0 seat 460\nperson a height 1750\n"
                                "key a 0 pos 0 2500 sit 460\n");
    const Vec3* j = nullptr;
    const scenes::JointTruth* t = f.truth.persons[0].joints;
    Vec3 joints[scenes::kJointCount];
    for (int k = 0; k < scenes::kJointCount; ++k) joints[k] = t[k].real;
    j = joints;
    const float floorY = -1000;
    for (auto [hip, knee, foot] : {std::array<int, 3>{scenes::kLeftHip, scenes::kLeftKnee, scenes::kLeftFoot},
                                   std::array<int, 3>{scenes::kRightHip, scenes::kRightKnee, scenes::kRightFoot}}) {
        EXPECT_NEAR(j[hip].y - floorY, 460 + 0.8f * 0.034f * 1750, 5);
        EXPECT_NEAR(j[knee].y, j[hip].y, 5);                  // thigh level
        EXPECT_LT(j[knee].z, j[hip].z - 350);                 // and forward, towards the sensor
        EXPECT_NEAR(j[foot].y - floorY, 0.039f * 1750, 10);   // the ankle above the floor
        EXPECT_NEAR(j[foot].z, j[knee].z, 120);               // shin about vertical
    }
    EXPECT_GT(j[scenes::kHead].y - floorY, 1150);
    EXPECT_LT(j[scenes::kHead].y - floorY, 1400);
}

// Held from the start, the box sits between the hands; put down, it stays where it was
// put after the carrier has gone.
TEST(People, CarriedBoxStaysWherePutDown) {
    const std::string text = kIdealRoom + "duration 6\nbox parcel at 0 9999 size 400 300 300\nperson a height 1750\n"
                             "key a 0 pos 0 2500 face 0\nkey a 2.5 pos 0 2500 face 0\nkey a 2.8 face 90\nkey a 4 pos 3500 2500\n"
                             "carry a parcel from 0 until 2.4\n";
    Renderer r(sceneFrom(text));
    const Frame held = render(r, 0);
    const scenes::JointTruth* j = held.truth.persons[0].joints;
    const float between = scenes::length(j[scenes::kLeftHand].real - j[scenes::kRightHand].real);
    EXPECT_NEAR(between, 400 + 2 * 0.02f * 1750, 60);
    const Vec3 centre = (j[scenes::kLeftHand].real + j[scenes::kRightHand].real) * 0.5f;
    EXPECT_LT(centre.z, j[scenes::kTorso].real.z - 150);  // in front of the body
    const Frame gone = render(r, 5 * 30 + 20), later = render(r, 5 * 30 + 29);
    EXPECT_EQ(gone.truth.persons[0].visiblePixels, 0);
    const Frame empty = renderScene(kIdealRoom);
    const int boxPixels = pixelsInFront(gone, empty);
    EXPECT_GT(boxPixels, 2000);
    EXPECT_EQ(gone.depth, later.depth);
    // On the floor in front of where the carrier stood.
    const Vec3 onFloor = r.camera().toProjective(Vec3{0, -1000 + 150, 2500 - 320});
    const int i = int(std::lround(onFloor.y)) * kW + int(std::lround(onFloor.x));
    EXPECT_LT(gone.depth[i] + 100, empty.depth[i]);
}

// Picked up later: before, the box stands where the scene puts it; after, it is in the hands.
TEST(People, BoxIsPickedUpFromWhereItStands) {
    const std::string text = kIdealRoom + "duration 5\nbox parcel at 0 2150 size 400 300 300\nperson a height 1750\n"
                             "key a 0 pos 0 2500 face 0\ncarry a parcel from 1 until 4.5\n";
    Renderer r(sceneFrom(text));
    const Frame before = render(r, 0), held = render(r, 60);
    const Vec3 resting = r.camera().toProjective(Vec3{0, -1000 + 280, 2000});  // high on its front face
    ASSERT_LT(resting.y, kH - 1);
    const int i = int(std::lround(resting.y)) * kW + int(std::lround(resting.x));
    EXPECT_NEAR(before.depth[i], 2000, 5);  // its front face, on the floor
    EXPECT_GT(held.depth[i], 2100);          // gone from there
    const scenes::JointTruth* j = held.truth.persons[0].joints;
    EXPECT_NEAR(scenes::length(j[scenes::kLeftHand].real - j[scenes::kRightHand].real), 400 + 2 * 0.02f * 1750, 60);
    const scenes::JointTruth* free = before.truth.persons[0].joints;
    EXPECT_LT(free[scenes::kRightHand].real.y, held.truth.persons[0].joints[scenes::kRightHand].real.y - 100);
}

// A hand rested on another's shoulder ends on that shoulder.
TEST(People, HandRestsOnTheOthersShoulder) {
    const Frame f = renderScene(kIdealRoom + "person a height 1850\nperson b height 1600\n"
                                "key a 0 pos -250 2500\nkey b 0 pos 230 2500\nkey a 0 left on b\n");
    const scenes::JointTruth *a = f.truth.persons[0].joints, *b = f.truth.persons[1].joints;
    const float toShoulder = scenes::length(a[scenes::kLeftHand].real - b[scenes::kRightShoulder].real);
    EXPECT_LT(toShoulder, 120.f);
    EXPECT_GT(a[scenes::kLeftHand].real.y, b[scenes::kRightShoulder].real.y);  // on top of it
}

// Clothes and hair change the outline; from behind the head shows hair, not a face.
TEST(People, ClothesHairAndBack) {
    const Frame empty = renderScene(kIdealRoom);
    auto silhouette = [&](const std::string& options, int face) {
        return renderScene(kIdealRoom + "person a hair 10 200 10 skin 230 180 150 " + options + "\nkey a 0 pos 0 2500 face " +
                           std::to_string(face) + "\n");
    };
    const int fitted = silhouette("", 0).truth.persons[0].visiblePixels;
    EXPECT_GT(silhouette("clothes loose", 0).truth.persons[0].visiblePixels, fitted * 1.04);
    EXPECT_GT(silhouette("clothes coat", 0).truth.persons[0].visiblePixels, fitted * 1.1);
    EXPECT_GT(silhouette("clothes skirt", 0).truth.persons[0].visiblePixels, fitted * 1.05);
    auto greenAroundHead = [](const Frame& f, float below) {
        const Vec3 h = f.truth.persons[0].joints[scenes::kHead].projective;
        int green = 0;
        for (int y = int(h.y + below) - 8; y <= int(h.y + below) + 8; ++y)
            for (int x = int(h.x) - 8; x <= int(h.x) + 8; ++x) {
                const uint8_t* c = &f.rgb[3 * (y * kW + x)];
                green += f.labels[y * kW + x] == 1 && c[1] > 2 * c[0];
            }
        return green;
    };
    EXPECT_LT(greenAroundHead(silhouette("", 0), 0), 20);      // a face
    EXPECT_GT(greenAroundHead(silhouette("", 180), 0), 150);   // the back of the head
    const float neck = 0.12f * 576 * 1750 / 2500;               // below the head, at the neck
    EXPECT_LT(greenAroundHead(silhouette("", 180), neck), 20);
    EXPECT_GT(greenAroundHead(silhouette("hairstyle long", 180), neck), 60);
}

}  // namespace
