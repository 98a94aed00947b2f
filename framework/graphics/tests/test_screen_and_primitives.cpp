/*
 * Checks rectangle drawing and the screen projection on a real window. The drawing tests call
 * ofRect, read the frame back as an image and compare the white pixels with expected bounds and
 * counts. The projection test reads GL's matrices instead and works the planes, angle and eye
 * position back out of them. Tests that need a second picture call SetUp again, because bounds and
 * counts take in everything white in the frame.
 */
#include "runner_window.h"

#include <cmath>

namespace {

using ScreenAndPrimitives = RunnerWindowTest;

struct RectCase {
    const char* name;
    int mode;
    float x, y, w, h;
    hp::Box covered;
};

TEST_F(ScreenAndPrimitives, RectanglesCoverTheirPixelsInBothModes) {
    const RectCase cases[] = {
        {"corner", OF_RECTMODE_CORNER, 10, 20, 30, 40, {10, 20, 39, 59}},
        {"centre", OF_RECTMODE_CENTER, 10, 20, 30, 40, {0, 0, 24, 39}},
        {"centre inside", OF_RECTMODE_CENTER, 100, 100, 30, 40, {85, 80, 114, 119}},
        {"mirrored", OF_RECTMODE_CORNER, 40, 60, -30, -40, {10, 20, 39, 59}},
        {"bottom-right pixel", OF_RECTMODE_CORNER, width - 1, height - 1, 1, 1,
         {width - 1, height - 1, width - 1, height - 1}},
        {"top-left pixel", OF_RECTMODE_CORNER, 0, 0, 1, 1, {0, 0, 0, 0}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cornerMode = c.mode;
        ofRect(c.x, c.y, c.w, c.h);
        const hp::PixelImage image = frame();
        const hp::Box box = hp::boundingBox(image, white);
        EXPECT_EQ(box.left, c.covered.left);
        EXPECT_EQ(box.top, c.covered.top);
        EXPECT_EQ(box.right, c.covered.right);
        EXPECT_EQ(box.bottom, c.covered.bottom);
        // Inclusive edges need the + 1: 39 - 10 + 1 = 30 by 59 - 20 + 1 = 40 gives 1200 pixels.
        const int area = (c.covered.right - c.covered.left + 1) * (c.covered.bottom - c.covered.top + 1);
        EXPECT_EQ(hp::countPixels(image, white), area) << "the rectangle is not solid";
    }
}

TEST_F(ScreenAndPrimitives, RectangleTakesTheCurrentColour) {
    ofSetColor(10, 200, 30);
    ofRect(5, 5, 4, 4);
    EXPECT_EQ(pixel(6, 6), (hp::Pixel{10, 200, 30, 255}));
}

TEST_F(ScreenAndPrimitives, PointsAboveTheScreenPlaneComeCloser) {
    ofRect(412, 284, 0, 200, 200);
    const hp::Box flat = hp::boundingBox(frame(), white);
    SetUp();
    ofRect(412, 284, 100, 200, 200);
    const hp::Box raised = hp::boundingBox(frame(), white);
    // Nearness scales offsets from the screen centre: at z = 100 an edge 100 pixels out lands
    // about 100 * 665.1 / 565.1 = 117.7 pixels out.
    EXPECT_LT(raised.left, flat.left);
    EXPECT_LT(raised.top, flat.top);
    EXPECT_GT(raised.right, flat.right);
    EXPECT_GT(raised.bottom, flat.bottom);
}

// Column-major matrix times the point (x, y, z, 1).
void transform(const float* m, float x, float y, float z, float* out) {
    for (int row = 0; row < 4; row++) {
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
}

TEST_F(ScreenAndPrimitives, ProjectionPlacesTheEyeSoThatOneUnitIsOnePixel) {
    const double eyeDistance = 384 / std::tan(M_PI / 6);  // about 665.1

    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // A perspective matrix keeps near and far planes in its third row.
    const double nearPlane = projection[14] / (projection[10] - 1);
    // With m10 = (f + n) / (n - f) and m14 = 2fn / (n - f), dividing by m10 - 1 leaves n and by
    // m10 + 1 leaves f.
    const double farPlane = projection[14] / (projection[10] + 1);
    EXPECT_NEAR(nearPlane, eyeDistance / 10, 0.01);
    // The looser tolerance is needed because m10 is about -1.02, so adding 1 magnifies float
    // rounding.
    EXPECT_NEAR(farPlane, eyeDistance * 10, 1.0);
    EXPECT_NEAR(projection[5], 1 / std::tan(M_PI / 6), 1e-4) << "vertical field of view is not 60 degrees";
    EXPECT_NEAR(projection[0], projection[5] * height / width, 1e-4) << "aspect is not width / height";

    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    float eye[4];
    transform(modelview, width / 2.0f, height / 2.0f, 0, eye);
    EXPECT_NEAR(eye[0], 0, 1e-3);
    EXPECT_NEAR(eye[1], 0, 1e-3);
    EXPECT_NEAR(eye[2], -eyeDistance, 0.01) << "the screen centre is not straight ahead of the eye";
    transform(modelview, 0, 0, 0, eye);
    EXPECT_NEAR(eye[0], -width / 2.0, 1e-3);
    EXPECT_NEAR(eye[1], height / 2.0, 1e-3) << "y does not grow downward";
}

TEST_F(ScreenAndPrimitives, ScreenFollowsTheWindowSize) {
    const int smallWidth = 320, smallHeight = 200;
    window->setWindowShape(smallWidth, smallHeight);
    glViewport(0, 0, smallWidth, smallHeight);
    ofSetupScreen();
    ofRect(smallWidth - 1, smallHeight - 1, 1, 1);
    ofRect(0, 0, 1, 1);
    const hp::PixelImage image = hp::readBackBuffer(0, 0, smallWidth, smallHeight, smallHeight);
    EXPECT_EQ(image.at(0, 0), white);
    EXPECT_EQ(image.at(smallWidth - 1, smallHeight - 1), white);
    // A projection still scaled for the old size would stretch, shrink or move the two
    // single-pixel squares.
    EXPECT_EQ(hp::countPixels(image, white), 2);
    window->setWindowShape(width, height);
}

} // namespace
