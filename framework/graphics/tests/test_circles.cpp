/*
 * Compares circles drawn by the framework with polygons computed point by point, and checks how
 * the resolution setting is limited, ignored or kept. The comparison clears the window and draws
 * the polygon over it, so the circle's frame has to be read back first. Small pixel differences
 * are tolerated.
 */
#include "polygon_reference.h"

namespace {

using Circles = RunnerWindowTest;

// A requested resolution and the number of points it should lead to; 5000 is cut to 1024.
struct ResolutionCase {
    int requested;
    int points;
};

TEST_F(Circles, CircleIsTheCachedPolygonAtTheChosenResolution) {
    const ResolutionCase cases[] = {{3, 3}, {8, 8}, {40, 40}, {1024, 1024}, {5000, 1024}};
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.requested);
        SetUp();
        ofSetCircleResolution(c.requested);
        EXPECT_EQ(ofGetStyle().circleResolution, c.points);
        ofCircle(400, 350, 300);
        const hp::PixelImage circle = frame();
        EXPECT_LE(differencesFromPolygon(circle, 400, 350, 300, c.points), 8);
        if (c.points < 1024) {
            // Proves the comparison is sharp enough: a polygon with one more point, such as 41 for
            // 40, must differ clearly.
            EXPECT_GT(differencesFromPolygon(circle, 400, 350, 300, c.points + 1), 40)
                << "the comparison cannot tell neighbouring resolutions apart";
        }
    }
}

TEST_F(Circles, ResolutionsBelowTwoAreIgnored) {
    ofSetCircleResolution(12);
    for (int ignored : {1, 0, -5}) {
        ofSetCircleResolution(ignored);
        EXPECT_EQ(ofGetStyle().circleResolution, 12);
    }
    ofCircle(200, 200, 100);
    EXPECT_LE(differencesFromPolygon(frame(), 200, 200, 100, 12), 8);
}

TEST_F(Circles, SameResolutionAgainRebuildsNothing) {
    ofSetCircleResolution(9);
    // Planted directly in the style: a rebuild would overwrite it, so 77 surviving shows the
    // repeated call did nothing.
    currentStyle.circleResolution = 77;
    ofSetCircleResolution(9);
    EXPECT_EQ(currentStyle.circleResolution, 77);
    ofSetCircleResolution(10);
    EXPECT_EQ(currentStyle.circleResolution, 10);
}

TEST_F(Circles, CircleIsCentredAtItsPositionAndTakesTheColour) {
    ofSetCircleResolution(64);
    ofSetColor(0, 128, 255);
    ofCircle(500, 400, 50);
    const hp::Box box = hp::boundingBox(frame(), hp::Pixel{0, 128, 255, 255});
    EXPECT_NEAR((box.left + box.right) / 2.0, 500, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 400, 1);
    EXPECT_NEAR(box.right - box.left + 1, 100, 1);
}

TEST_F(Circles, FirstPointLiesOnThePositiveXAxis) {
    // A triangle points its first vertex to the right: the rightmost lit
    // pixels sit on the centre row.
    ofSetCircleResolution(3);
    ofCircle(300, 300, 150);
    const hp::PixelImage image = frame();
    const hp::Box box = hp::boundingBox(image, white);
    EXPECT_NEAR(box.right, 449, 1);
    EXPECT_EQ(image.at(box.right, 300), white);
    // The edge recedes about 1.7 pixels per row, so 20 rows up it is some 35 pixels further left.
    EXPECT_NE(image.at(box.right, 280), white);
}

} // namespace
