// Rendered frames against geometry worked out independently, joint truth against the
// pixels, and reproducibility.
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

// Rounds to the nearest pixel and returns its row-major index, usable directly on depth and labels
// and times three on rgb. Nothing clamps the result, so the point must lie inside the image.
int pixelIndex(Vec3 projective) { return int(std::lround(projective.y)) * kW + int(std::lround(projective.x)); }

// Sends points to the image and back, and separately rebuilds them from the pixel's ray, so the
// two routes of the camera check each other.
TEST(Camera, ProjectionAndPixelRaysAgree) {
    const scenes::Camera c;
    EXPECT_NEAR(c.focalX(), 576.0, 0.5);
    for (const Vec3 p : {Vec3{0, 0, 1000}, Vec3{-812.5f, 433.25f, 2345}, Vec3{1500, -900, 3500}}) {
        const Vec3 q = c.toProjective(p);
        const Vec3 back = c.toRealWorld(q);
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
        EXPECT_EQ(back.z, p.z);
        // The ray is scaled by depth, not by distance, so its z component has to be 1 for x and y
        // to come out right.
        const Vec3 onRay = c.pixelRay(q.x, q.y) * p.z;
        EXPECT_NEAR(onRay.x, p.x, 1e-2);
        EXPECT_NEAR(onRay.y, p.y, 1e-2);
    }
    const Vec3 corner = c.toProjective(c.pixelRay(0, 0) * 2000.0f);
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
}

// Depth of the nearest surface along pixel (i, j) of a room holding one axis-aligned
// box, by plain slab arithmetic in double precision.
double referenceDepth(const scenes::Camera& c, double i, double j) {
    // Slopes of the ray per millimetre of depth, which makes every t below a z value, not a length
    // along the ray. Rows grow downward while y grows upward, hence 240 - j.
    const double dx = (i - 320) / c.focalX(), dy = (240 - j) / c.focalY();
    double t = 5000;                                   // back wall
    // With dy = -0.4 the ray drops 1000 mm after 2500 mm of depth, so t falls from 5000 to 2500.
    // The sign tests also keep dy = 0 out of the division.
    if (dy < 0) t = std::min(t, -1000 / dy);           // floor, 1000 below the sensor
    if (dy > 0) t = std::min(t, 1700 / dy);            // ceiling at 2700
    if (dx != 0) t = std::min(t, 3000 / std::fabs(dx));  // side walls
    // Box x -300..300, y -1000..-200, z 1800..2200.
    double lo = 1800, hi = 2200;
    const double bx[2] = {-300, 300}, by[2] = {-1000, -200};
    for (int axis = 0; axis < 2; ++axis) {
        const double d = axis == 0 ? dx : dy;
        const double* b = axis == 0 ? bx : by;
        // A ray parallel to this pair of faces is between them at all depths or at none, so it
        // either misses the box outright or leaves lo and hi unchanged. At dy = 0 it passes above
        // the box, whose top is at -200.
        if (d == 0) {
            if (b[0] > 0 || b[1] < 0) return t;
            continue;
        }
        // A negative slope meets the larger bound first, so the two depths are sorted before they
        // narrow the interval. For dx = 0, dy = -0.1 they are 10000 and 2000, giving lo = 2000 and
        // hi = 2200: the ray enters through the top of the box.
        const double t1 = b[0] / d, t2 = b[1] / d;
        lo = std::max(lo, std::min(t1, t2));
        hi = std::min(hi, std::max(t1, t2));
    }
    // An empty interval (lo > hi) means the ray misses the box and sees the room behind it.
    return lo <= hi ? std::min(t, lo) : t;
}

// Compares the ideal sensor's depth image with referenceDepth pixel by pixel. The box and room
// constants there must change together with this scene text.
TEST(Renderer, DepthOfRoomAndBoxMatchesReferenceGeometry) {
    Renderer r(sceneFrom("duration 1\nsensor model ideal\nbox b at 0 2000 size 600 800 400\n"));
    Frame f = render(r, 0);
    int compared = 0, boxPixels = 0;
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            const double expected = referenceDepth(r.camera(), i, j);
            // Pixels on an edge between two surfaces may go either way.
            bool edge = false;
            // Half a pixel to each side, the depth may change by 5 mm plus 1 percent, 25 mm at
            // 2000, before the pixel counts as an edge. The relative part leaves room for sloping
            // views of the floor and walls.
            for (auto [di, dj] : {std::pair{-0.5, 0.0}, {0.5, 0.0}, {0.0, -0.5}, {0.0, 0.5}})
                edge = edge || std::fabs(referenceDepth(r.camera(), i + di, j + dj) - expected) > 5 + 0.01 * expected;
            if (edge) continue;
            ++compared;
            // The floor comes into view only at about 2400 mm, so any depth up to 2200 belongs to
            // the box.
            boxPixels += expected <= 2200;
            // A surface at or beyond kMaxDepth is expected to give 0, the value for no reading.
            const double want = expected < Renderer::kMaxDepth ? std::round(expected) : 0;
            ASSERT_NEAR(f.depth[j * kW + i], want, 1.0) << "pixel " << i << ", " << j;
        }
    // These two counts keep the test from passing emptily, for instance if the edge filter skipped
    // nearly everything or the box were out of view.
    EXPECT_GT(compared, kW * kH * 9 / 10);
    EXPECT_GT(boxPixels, 20000);
}

TEST(Renderer, JointsProjectOntoTheirPersonAtTheirDepth) {
    struct Case { float x, z, facing; };
    const Case cases[] = {{0, 1500, 0}, {-600, 2500, 0}, {900, 3500, 20}, {0, 2500, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE("person at " + std::to_string(c.x) + ", " + std::to_string(c.z));
        Renderer r(sceneFrom("duration 1\nsensor model ideal\nperson a\nkey a 0 pos " + std::to_string(c.x) + " " +
                             std::to_string(c.z) + " face " + std::to_string(c.facing) + "\n"));
        const Frame f = render(r, 0);
        ASSERT_EQ(f.truth.persons.size(), 1u);
        const scenes::PersonTruth& p = f.truth.persons[0];
        EXPECT_EQ(p.id, 1);
        for (int joint : {scenes::kHead, scenes::kTorso, scenes::kLeftHip, scenes::kRightHip, scenes::kLeftKnee}) {
            const scenes::JointTruth& t = p.joints[joint];
            // Hidden joints have no pixel to compare with. The checks after the loop make sure
            // that the torso, at least, was not skipped.
            if (!t.visible) continue;
            const int i = pixelIndex(t.projective);
            EXPECT_EQ(f.labels[i], 1) << scenes::jointName(joint);
            // The body's surface lies a little in front of the joint inside it.
            EXPECT_LT(f.depth[i], t.real.z) << scenes::jointName(joint);
            // The surface may be at most 160 mm nearer than the joint. A larger gap would mean the
            // pixel shows something other than the body around that joint.
            EXPECT_GT(f.depth[i], t.real.z - 160) << scenes::jointName(joint);
        }
        // Only the person at 1500 mm may have a hidden head. The other three cases must show it.
        EXPECT_TRUE(p.joints[scenes::kHead].visible || c.z < 2000);
        EXPECT_TRUE(p.joints[scenes::kTorso].visible);
    }
}

TEST(Renderer, TruthTellsWhatIsHidden) {
    struct Case { const char* what; const char* scene; bool headVisible, feetVisible; bool inView; };
    const Case cases[] = {
        {"in the open", "", true, true, true},
        {"behind a desk", "box desk at 0 1800 size 1400 1100 500\n", true, false, true},
        {"behind a cupboard", "box cupboard at 0 1800 size 1400 2400 500\n", false, false, true},
        {"out of view", "", false, false, false},
    };
    // Filled by the first case and used as the yardstick for the covered ones, so the case in the
    // open has to stay first.
    int openPixels = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At 2600 mm the image reaches only about 1444 mm to each side, so x = 5000 is well out of
        // view. The room is 12000 wide to keep that spot within its walls.
        const std::string x = c.inView ? "0" : "5000";
        Renderer r(sceneFrom(std::string("duration 1\nsensor model ideal\nroom width 12000\n") + c.scene +
                             "person a\nkey a 0 pos " + x + " 2600\n"));
        const Frame f = render(r, 0);
        const scenes::PersonTruth& p = f.truth.persons[0];
        EXPECT_EQ(p.joints[scenes::kHead].visible, c.headVisible);
        EXPECT_EQ(p.joints[scenes::kLeftFoot].visible, c.feetVisible);
        EXPECT_EQ(p.joints[scenes::kRightKnee].visible, c.feetVisible);
        const int labelled = int(std::count(f.labels.begin(), f.labels.end(), 1));
        // The ideal sensor loses no readings here, so the count in the truth equals the labelled
        // pixels. VisiblePixelsCountOnlyReadings covers the case where they differ.
        EXPECT_EQ(p.visiblePixels, labelled);
        if (!c.inView) {
            EXPECT_EQ(p.visiblePixels, 0);
            for (const scenes::JointTruth& j : p.joints) EXPECT_FALSE(j.visible);
        } else if (openPixels == 0) {
            openPixels = p.visiblePixels;
            EXPECT_GT(openPixels, 10000);
        } else {
            EXPECT_LT(p.visiblePixels, openPixels * 3 / 4);
        }
    }
}

// A joint shows when the surface the sensor sees there is the person's own body near
// it (fingers, clothes, chin), and hides behind furniture, another person or a distant
// part of the same body.
TEST(Renderer, JointVisibilityFollowsTheSurfaceInFront) {
    // The joint is looked up on the first person declared, so in a scene with two people the one
    // under test must come first: person a at 3000 stands behind b at 1700.
    struct Case { const char* what; const char* scene; int joint; bool visible; };
    const Case cases[] = {
        {"hand pointing at the sensor", "person a\nkey a 0 pos 0 2400 right point\n", scenes::kRightHand, true},
        {"hand behind the back", "person a\nkey a 0 pos 0 2200 right 25 -60 40 -160\n", scenes::kRightHand, false},
        {"hand behind a desk", "box desk at 0 1800 size 1400 1100 500\nperson a\nkey a 0 pos 0 2600\n",
         scenes::kRightHand, false},
        {"hand behind another person", "person a\nperson b\nkey a 0 pos 0 3000\nkey b 0 pos 0 1700\n",
         scenes::kRightHand, false},
        {"torso under a coat", "person a build 1.3 clothes coat\nkey a 0 pos 0 2600 lean 10\n", scenes::kTorso, true},
        {"torso under a loose shirt", "person a build 1.2 clothes loose\nkey a 0 pos 0 2000 lean 15\n", scenes::kTorso, true},
        {"neck under the chin", "person a build 1.3\nkey a 0 pos 0 1500\n", scenes::kNeck, true},
        {"foot below the image", "person a\nkey a 0 pos 0 1000\n", scenes::kLeftFoot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer r(sceneFrom(std::string("duration 1\nsensor model ideal\n") + c.scene));
        const Frame f = render(r, 0);
        EXPECT_EQ(f.truth.persons[0].joints[c.joint].visible, c.visible);
    }
}

TEST(Renderer, VisiblePixelsCountOnlyReadings) {
    // No sensor model is named, so the default one applies, and it drops some readings that the
    // ideal model would keep.
    Renderer r(sceneFrom("duration 1\nperson a\nperson b\nkey a 0 pos -500 2200\nkey b 0 pos 600 3000 right wave\n"));
    const Frame f = render(r, 0);
    ASSERT_EQ(f.truth.persons.size(), 2u);
    for (int id = 1; id <= 2; ++id) {
        int withReading = 0, labelled = 0;
        for (int i = 0; i < kW * kH; ++i) {
            labelled += f.labels[i] == id;
            withReading += f.labels[i] == id && f.depth[i] != 0;
        }
        // Ids start at 1 because label 0 is the background, so person id sits at index id - 1.
        EXPECT_EQ(f.truth.persons[id - 1].visiblePixels, withReading) << id;
        EXPECT_LT(withReading, labelled) << id;  // edges and shadows lose some
        EXPECT_GT(withReading, labelled * 3 / 4) << id;
    }
}

TEST(Renderer, ColoursLookLikeTheScene) {
    Renderer r(sceneFrom("duration 1\nroom wall 220 210 190 floor 150 105 70\n"
                         "person a shirt 200 40 40 skin 230 180 150\nkey a 0 pos 0 2400\n"));
    const Frame f = render(r, 0);
    auto rgbAt = [&](Vec3 p) {
        const int i = pixelIndex(p);
        return std::array<int, 3>{f.rgb[3 * i], f.rgb[3 * i + 1], f.rgb[3 * i + 2]};
    };
    const scenes::PersonTruth& p = f.truth.persons[0];
    const auto shirt = rgbAt(p.joints[scenes::kTorso].projective);
    // The shirt is declared at 200 to 40, five to one. Asking only for more than two to one leaves
    // room for lighting.
    EXPECT_GT(shirt[0], 2 * shirt[1]);
    EXPECT_GT(shirt[0], 100);
    // Rows grow downward, so this samples eight pixels below the head joint.
    const Vec3 face = p.joints[scenes::kHead].projective + Vec3{0, 8, 0};
    const auto skin = rgbAt(face);
    EXPECT_GT(skin[0], skin[1]);
    EXPECT_GT(skin[1], skin[2]);
    EXPECT_GT(skin[2], 40);
    // pixelIndex ignores z, so a plain pixel position with z = 0 is enough here.
    const auto wall = rgbAt(Vec3{40, 150, 0});
    EXPECT_GT(wall[0] + wall[1] + wall[2], 3 * 150);
    EXPECT_GT(wall[0], wall[2]);
    const auto floor = rgbAt(Vec3{600, 470, 0});
    EXPECT_GT(floor[0], floor[1]);
    EXPECT_GT(floor[1], floor[2]);
}

TEST(Renderer, PeopleDarkenTheFloorAroundTheirFeet) {
    Renderer withPerson(sceneFrom("duration 1\nperson a\nkey a 0 pos 0 2400\n"));
    Renderer empty(sceneFrom("duration 1\n"));
    const Frame a = render(withPerson, 0), b = render(empty, 0);
    const Vec3 foot = a.truth.persons[0].joints[scenes::kLeftFoot].projective;
    auto brightness = [](const Frame& f, int x, int y) {
        const int i = y * kW + x;
        return f.rgb[3 * i] + f.rgb[3 * i + 1] + f.rgb[3 * i + 2];
    };
    const int x = int(std::lround(foot.x)) + 12, y = int(std::lround(foot.y)) + 14;  // floor beside the shoe
    // Confirms that the sampled pixel shows no person. Otherwise the comparison would measure the
    // shoe instead of the floor.
    ASSERT_EQ(a.labels[y * kW + x], 0);
    // If the empty floor summed to 300, the floor beside the foot would have to lie between 120
    // and 255: clearly darker, but not black.
    EXPECT_LT(brightness(a, x, y), brightness(b, x, y) * 0.85);
    EXPECT_GT(brightness(a, x, y), brightness(b, x, y) * 0.4);
    EXPECT_EQ(brightness(a, 600, 470), brightness(b, 600, 470));  // far from anyone
}

TEST(Renderer, OutputIsTheSameForAnyThreadCount) {
    const scenes::Scene scene = sceneFrom(
        "duration 2\nseed 5\nbox crate at 700 2000 size 500 900 500\nperson a\nperson b height 1300\n"
        "key a 0 pos -1500 2600 face 90\nkey a 2 pos 500 2400 right wave\nkey b 0 pos 200 3200 left psi\n");
    // The second argument is the thread count. Comparing one with three shows that the split of
    // work does not matter, and three with again that a repeated run gives the same depth.
    Renderer one(scene, 1), three(scene, 3), again(scene, 3);
    // Two seconds make 60 frames, so 59 is the last valid index.
    for (int index : {0, 17, 59}) {
        const Frame a = render(one, index), b = render(three, index), c = render(again, index);
        EXPECT_EQ(a.depth, b.depth) << index;
        EXPECT_EQ(a.rgb, b.rgb) << index;
        EXPECT_EQ(a.labels, b.labels) << index;
        EXPECT_EQ(a.depth, c.depth) << index;
        for (size_t p = 0; p < a.truth.persons.size(); ++p) {
            EXPECT_EQ(a.truth.persons[p].visiblePixels, b.truth.persons[p].visiblePixels);
            for (int j = 0; j < scenes::kJointCount; ++j) {
                EXPECT_EQ(a.truth.persons[p].joints[j].real.x, b.truth.persons[p].joints[j].real.x);
                EXPECT_EQ(a.truth.persons[p].joints[j].visible, b.truth.persons[p].joints[j].visible);
            }
        }
        // Frame ids count from 1 while indices count from 0. Timestamps are whole multiples of
        // 33333 microseconds, so index 17 gives 566661.
        EXPECT_EQ(a.truth.frameId, index + 1);
        EXPECT_EQ(a.truth.timestampUs, uint64_t(index) * 33333u);
    }
    // Frames differ from each other: the noise and the people move.
    EXPECT_NE(render(one, 0).depth, render(one, 1).depth);
}

TEST(Renderer, RefusesFramesOutsideTheScene) {
    Renderer r(sceneFrom("duration 1\n"));
    // The fill value 7 shows whether a refused call wrote anything. It has to be checked before
    // the last call, which succeeds and overwrites the buffer.
    std::vector<uint16_t> depth(kW * kH, 7);
    EXPECT_EQ(r.frameCount(), 30);
    EXPECT_FALSE(r.renderFrame(-1, depth.data(), nullptr, nullptr));
    EXPECT_FALSE(r.renderFrame(30, depth.data(), nullptr, nullptr));
    EXPECT_FALSE(r.renderFrame(0, nullptr, nullptr, nullptr));
    EXPECT_TRUE(std::all_of(depth.begin(), depth.end(), [](uint16_t d) { return d == 7; }));
    // The last frame renders with neither colour nor truth requested. Those outputs may be null,
    // while a null depth buffer is refused above.
    EXPECT_TRUE(r.renderFrame(29, depth.data(), nullptr, nullptr));
}

}  // namespace
