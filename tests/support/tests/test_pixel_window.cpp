// GoogleTest first: the X11 headers define None and Bool as macros.
#include <gtest/gtest.h>

#include "GlutTestWindow.h"
#include "Pixels.h"
#include "PrivateDisplay.h"

#include <GL/freeglut.h>

namespace {

constexpr int width = 64;
constexpr int height = 48;
const hp::Pixel black{0, 0, 0, 255};
const hp::Pixel red{255, 0, 0, 255};

// The window is opened once and shared by the whole suite. Each test starts with drawRed, which
// clears the buffer, so no test depends on what another one drew.
class PixelWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        hp::usePrivateDisplay();
        ASSERT_TRUE(hp::displayAvailable());
        hp::openGlutTestWindow(width, height);
        hp::pumpGlutEvents();
    }

    // Clears to black and fills the given pixel rectangle with red.
    static void drawRed(int x, int y, int w, int h) {
        hp::usePixelProjection(width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(255, 0, 0);
        // The far corner is exclusive: x 10 with w 30 fills columns 10 to 39.
        glRecti(x, y, x + w, y + h);
    }
};

// Read-back and the pixel projection agree on a top-left origin, a unit a pixel.
TEST_F(PixelWindow, RectanglesLandWhereTheirPixelCoordinatesSay) {
    const struct {
        // A bar, the first and the last pixel of the window, and a column over the full height: an
        // origin or edge off by one fails here.
        int x, y, w, h;
    } cases[] = {{10, 20, 30, 4}, {0, 0, 1, 1}, {63, 47, 1, 1}, {5, 0, 2, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        drawRed(c.x, c.y, c.w, c.h);
        const hp::PixelImage image = hp::readBackBuffer(0, 0, width, height, height);
        const hp::Box box = hp::boundingBox(image, red);
        EXPECT_EQ(box.left, c.x);
        EXPECT_EQ(box.top, c.y);
        EXPECT_EQ(box.right, c.x + c.w - 1);
        EXPECT_EQ(box.bottom, c.y + c.h - 1);
        EXPECT_EQ(hp::countPixels(image, red), c.w * c.h);
        // With the red count this accounts for the whole window, 120 + 2952 = 3072 for the first
        // case, so no pixel has a blended colour.
        EXPECT_EQ(hp::countPixels(image, black), width * height - c.w * c.h);
        EXPECT_EQ(hp::readBackPixel(c.x, c.y, height), red);
    }
}

TEST_F(PixelWindow, PartialReadsCountFromTheTopLeftOfTheArea) {
    drawRed(10, 20, 30, 4);
    // The area starts at window (8, 18), so its (2, 2) is window (10, 20), the first red pixel,
    // and its (2, 1) is the black row above.
    const hp::PixelImage part = hp::readBackBuffer(8, 18, 4, 4, height);
    ASSERT_EQ(part.width, 4);
    ASSERT_EQ(part.height, 4);
    EXPECT_EQ(part.at(1, 1), black);
    EXPECT_EQ(part.at(2, 2), red);
    EXPECT_EQ(part.at(3, 3), red);
    EXPECT_EQ(part.at(2, 1), black);
    // A colour that does not occur gives -1 as the left edge.
    EXPECT_EQ(hp::boundingBox(part, hp::Pixel{0, 255, 0, 255}).left, -1);
}

TEST_F(PixelWindow, SwappedFrameIsWhatTheServerShows) {
    drawRed(10, 20, 30, 4);
    // Read before the swap, because the back buffer's contents are undefined after it.
    const hp::PixelImage drawn = hp::readBackBuffer(0, 0, width, height, height);
    glutSwapBuffers();
    const hp::PixelImage shown = hp::readShownPixels(0, 0, width, height);
    EXPECT_EQ(hp::countDifferences(drawn, shown), 0);
    hp::PixelImage other = shown;
    // Pixel 5 lies outside the rectangle and is black, so this makes exactly one difference.
    other.pixels[5] = red;
    EXPECT_EQ(hp::countDifferences(drawn, other), 1);
    // Images that cannot be compared give -1, which is distinct from 0 for equal ones.
    EXPECT_EQ(hp::countDifferences(drawn, hp::PixelImage{}), -1);
}

} // namespace
