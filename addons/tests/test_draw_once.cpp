// The sensor views drawn once per frame against the straightforward drawing they
// stand for, compared by read-back on a scene with two tracked people: the depth
// view (recoloured, uploaded and drawn blended with linear filtering), the camera
// image (RGB uploaded and drawn) and every one of the fifteen slots refreshed and
// drawn. A second draw of the same frame neither recolours nor re-uploads.
#include "ofxImageGenerator.h"
#include "test_user_support.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ofGraphics.h"
#include "ofTexture.h"

namespace {

using sensortest::kHeight;
using sensortest::kWidth;
constexpr int kPixels = kWidth * kHeight;

struct Scene {
    usertest::Rig rig;
    ofxImageGenerator image;
    ofTexture reference;  // the straightforward upload, for the reference drawings
};

// Played once for the whole file: two people walk in and are tracked.
Scene& playedScene() {
    static std::unique_ptr<Scene> scene;
    if (scene) return *scene;
    scene = std::make_unique<Scene>();
    sensortest::beginView();
    static sensortest::ScratchDir dir;
    const std::string oni = usertest::scenePath("two_people", ".oni");
    std::string out;
    EXPECT_TRUE(scene->rig.setup(usertest::recordingConfig(dir, "two.xml", oni), &out)) << out;
    sensortest::StdoutCapture quiet;
    EXPECT_TRUE(scene->image.setup(&scene->rig.context));
    std::vector<scenes::TruthFrame> truth;
    EXPECT_TRUE(usertest::loadTruth("two_people", &truth));
    usertest::playUntil(scene->rig.context, scene->rig.depth, scene->rig.user, usertest::lastFrameId(truth));
    scene->reference.allocate(kWidth, kHeight, GL_RGBA);
    return *scene;
}

// Something under the views, so that blending and alpha show.
void drawUnderlay() {
    ofSetupGraphicDefaults();
    ofSetColor(200, 30, 90);
    ofRect(0, 0, kWidth / 2, kHeight);
    ofSetColor(255, 255, 255, 255);
}

void referenceDepthView(Scene& s) {
    s.rig.depth.generateTexture();
    s.reference.setTextureMinMagFilter(GL_LINEAR, GL_LINEAR);
    s.reference.setAlpha(OF_TEXTURE_ALPHA_BLENDED);
    s.reference.loadData(s.rig.depth.depthPixels, kWidth, kHeight, GL_RGBA);
    glColor3f(1, 1, 1);
    s.reference.draw(0, 0, kWidth, kHeight);
}

void referenceCameraView(Scene& s) {
    s.reference.setTextureMinMagFilter(GL_LINEAR, GL_LINEAR);
    s.reference.loadData(s.image.xnImageGenerator.GetImageMap(), kWidth, kHeight, GL_RGB);
    glColor3f(1, 1, 1);
    s.reference.draw(100, 50, 400, 300);
}

void referenceUsers(Scene& s) {
    for (int i = 0; i < s.rig.user.getNumTrackedUsers(); ++i) s.rig.user.drawUser(i);
    glColor3f(0, 1, 0);
    ofCircle(10, 10, 10);
}

struct DrawCase {
    const char* name;
    int coloringMode;
    std::function<void(Scene&)> reference;
    std::function<void(Scene&)> drawn;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawnOnce : public ::testing::TestWithParam<DrawCase> {};

hp::PixelImage render(Scene& s, const std::function<void(Scene&)>& draw) {
    sensortest::beginView();
    drawUnderlay();
    if (draw) draw(s);
    return sensortest::readView();
}

int differingPixels(const hp::PixelImage& a, const hp::PixelImage& b) {
    int n = 0;
    for (int i = 0; i < kPixels; ++i) n += !(a.pixels[i] == b.pixels[i]);
    return n;
}

TEST_P(DrawnOnce, SamePixelsAsTheStraightforwardDrawing) {
    const DrawCase& c = GetParam();
    Scene& s = playedScene();
    ASSERT_TRUE(s.rig.user.foundUser) << "the scene's people are tracked";
    s.rig.depth.coloringMode = c.coloringMode;
    const hp::PixelImage underlay = render(s, nullptr);
    const hp::PixelImage expected = render(s, c.reference);
    const hp::PixelImage shown = render(s, c.drawn);
    EXPECT_GT(differingPixels(expected, underlay), kPixels / 100) << "the reference draws something";
    EXPECT_EQ(differingPixels(shown, expected), 0);
    s.rig.depth.coloringMode = 2;
}

INSTANTIATE_TEST_SUITE_P(
    Views, DrawnOnce,
    ::testing::Values(
        DrawCase{"depth_rainbow", 2, referenceDepthView, [](Scene& s) { s.rig.depth.draw(0, 0, kWidth, kHeight); }},
        DrawCase{"depth_tens_with_ones_alpha", 0, referenceDepthView,
                 [](Scene& s) { s.rig.depth.draw(0, 0, kWidth, kHeight); }},
        DrawCase{"camera", 2, referenceCameraView, [](Scene& s) { s.image.draw(100, 50, 400, 300); }},
        DrawCase{"users", 2, referenceUsers, [](Scene& s) { s.rig.user.draw(); }}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(DrawnOnce, TheSameFrameIsNeitherRecolouredNorUploadedAgain) {
    Scene& s = playedScene();
    s.rig.depth.draw(0, 0, kWidth, kHeight);
    s.image.draw(100, 50, 400, 300);
    std::fill(s.rig.depth.depthPixels, s.rig.depth.depthPixels + kPixels * 4, 0x55);
    std::fill(s.image.imagePixels, s.image.imagePixels + kPixels * kImageBytesPerPixel, 0x55);
    const hp::PixelImage before = render(s, [](Scene& scene) {
        scene.rig.depth.draw(0, 0, kWidth, kHeight);
        scene.image.draw(100, 50, 400, 300);
    });
    EXPECT_EQ(std::count(s.rig.depth.depthPixels, s.rig.depth.depthPixels + kPixels * 4, 0x55), kPixels * 4);
    EXPECT_EQ(std::count(s.image.imagePixels, s.image.imagePixels + kPixels * kImageBytesPerPixel, 0x55),
              kPixels * kImageBytesPerPixel);
    EXPECT_EQ(hp::countPixels(before, hp::Pixel{0x55, 0x55, 0x55, 0x55}), 0) << "the textures still hold the frame";

    // Another colouring of the same frame is one to colour.
    s.rig.depth.coloringMode = 1;
    s.rig.depth.generateTexture();
    EXPECT_LT(std::count(s.rig.depth.depthPixels, s.rig.depth.depthPixels + kPixels * 4, 0x55), kPixels);
    s.rig.depth.coloringMode = 2;
    s.rig.depth.generateTexture();
}

}  // namespace
