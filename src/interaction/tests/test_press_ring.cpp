// The ring on the steering hand, drawn in a real GLUT window and read back: yellow
// all round, green clockwise from the top as far as the press has come, a white
// disc on a click.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "GlutTestWindow.h"
#include "Pixels.h"
#include "PressRing.h"

namespace {

const hp::Pixel kYellow{255, 255, 0, 255}, kGreen{0, 200, 0, 255}, kWhite{255, 255, 255, 255},
    kGrey{100, 100, 100, 255};
constexpr int kSize = 120, kCentre = 60;

hp::PixelImage drawRing(float progress, bool flash) {
    glClearColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawPressRing(kCentre, kCentre, progress, flash);
    glFinish();
    return hp::readBackBuffer(0, 0, kSize, kSize, kSize);
}

// The pixel on the ring's middle line at a clock angle (0 at the top, clockwise).
const hp::Pixel& onRing(const hp::PixelImage& image, float degrees) {
    const float a = degrees * 3.14159265f / 180, r = 0.5f * (kRingOuterRadius + kRingInnerRadius);
    return image.at(kCentre + static_cast<int>(std::lround(r * std::sin(a))),
                    kCentre - static_cast<int>(std::lround(r * std::cos(a))));
}

struct RingCase {
    const char* name;
    float progress;
    bool flash;
    float angle;  // clock degrees
    hp::Pixel ring, centre;
};

class PressRingPixels : public ::testing::TestWithParam<RingCase> {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(hp::displayAvailable());
        hp::openGlutTestWindow(kSize, kSize);
        hp::usePixelProjection(kSize, kSize);
    }
};

TEST_P(PressRingPixels, ShowThePress) {
    const RingCase& c = GetParam();
    const hp::PixelImage image = drawRing(c.progress, c.flash);
    EXPECT_EQ(onRing(image, c.angle), c.ring);
    EXPECT_EQ(image.at(kCentre, kCentre), c.centre);
    EXPECT_EQ(image.at(kCentre + 30, kCentre), kGrey) << "nothing beyond the outer radius";
}

INSTANTIATE_TEST_SUITE_P(Cases, PressRingPixels,
                         ::testing::Values(RingCase{"idle_is_yellow", 0, false, 90, kYellow, kGrey},
                                           RingCase{"half_fills_the_right", 0.5f, false, 90, kGreen, kGrey},
                                           RingCase{"half_leaves_the_left", 0.5f, false, 270, kYellow, kGrey},
                                           RingCase{"full_is_green", 1, false, 350, kGreen, kGrey},
                                           RingCase{"click_flashes_white", 1, true, 180, kWhite, kWhite}),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

}  // namespace
