#include "polygon_reference.h"

namespace {

using FirstCircle = RunnerWindowTest;

// Kept in a process of its own: only the first circle of a program shows
// the resolution chosen when none was set.
TEST_F(FirstCircle, FirstCircleWithoutAResolutionIsA22Gon) {
    ASSERT_EQ(ofGetStyle().circleResolution, 20);
    ofCircle(300, 300, 200);
    EXPECT_EQ(ofGetStyle().circleResolution, 22);
    const hp::PixelImage circle = frame();
    const int pixelsOf22Gon = differencesFromPolygon(circle, 300, 300, 200, 22);
    const int pixelsOf20Gon = differencesFromPolygon(circle, 300, 300, 200, 20);
    EXPECT_LE(pixelsOf22Gon, 8);
    EXPECT_GT(pixelsOf20Gon, 200);
}

} // namespace
