/*
 * Checks that the drawing-state calls keep the framework's own record and the GL state in step:
 * colour, style, background and blending. The tests set a state, then read it back through the
 * framework's getters or globals, through GL queries, and in places from pixels in the window. The
 * state is global and outlives a test; SetUp resets the viewport, projection, colour, blending,
 * rectangle mode and automatic clearing, but not the background colour.
 */
#include "runner_window.h"

#include <cmath>
#include <limits>

namespace {

using GraphicsState = RunnerWindowTest;

// GL holds the colour as floats from 0 to 1; rounding to the nearest byte undoes the division by
// 255, so 128 / 255 comes back as 128.
hp::Pixel glColour() {
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
    return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
}

void expectColour(const ofColor& actual, float r, float g, float b, float a) {
    EXPECT_NEAR(actual.r, r, 1e-3);
    EXPECT_NEAR(actual.g, g, 1e-3);
    EXPECT_NEAR(actual.b, b, 1e-3);
    EXPECT_NEAR(actual.a, a, 1e-3);
}

TEST_F(GraphicsState, WindowCreationSetsTheGraphicDefaults) {
    // The fixture changes colour and blending only; the rest is as the window left it.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(bSmoothHinted);
    EXPECT_FALSE(currentStyle.bSmoothing);
    for (int i = 0; i < 3; i++) {
        // Uses the copy taken right after the window was created, because other tests change the
        // background colour.
        EXPECT_FLOAT_EQ(backgroundAtCreation[i], 200 / 255.0f);
    }
    EXPECT_FLOAT_EQ(backgroundAtCreation[3], 1.0f);
    EXPECT_TRUE(ofbClearBg());
}

TEST_F(GraphicsState, StyleStartsWithTheDocumentedValues) {
    // A newly built style, not the current one, so earlier drawing calls cannot affect the values.
    const ofStyle style;
    expectColour(style.color, 255, 255, 255, 255);
    EXPECT_EQ(style.polyWindingMode, GLU_TESS_WINDING_ODD);
    EXPECT_EQ(style.rectMode, 0);
    EXPECT_TRUE(style.bFilled);
    EXPECT_FALSE(style.bBlending);
    EXPECT_FALSE(style.bSmoothing);
    EXPECT_EQ(style.circleResolution, 20);
    EXPECT_FLOAT_EQ(style.lineWidth, 1.0f);
}

// Integer components as passed in, and the floats on the 0 to 255 scale expected in the style
// after clamping.
struct ColourCase {
    int r, g, b, a;
    float styleR, styleG, styleB, styleA;
};

TEST_F(GraphicsState, SetColorClampsAndSetsStyleAndGlColourTogether) {
    const ColourCase cases[] = {
        {300, -20, 128, 255, 255, 0, 128, 255},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {12, 34, 56, 78, 12, 34, 56, 78},
        {255, 256, -1, 1000, 255, 255, 0, 255},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b << ", " << c.a);
        ofSetColor(c.r, c.g, c.b, c.a);
        expectColour(ofGetStyle().color, c.styleR, c.styleG, c.styleB, c.styleA);
        const hp::Pixel gl = glColour();
        EXPECT_EQ(gl, (hp::Pixel{uint8_t(c.styleR), uint8_t(c.styleG), uint8_t(c.styleB), uint8_t(c.styleA)}));
    }
}

TEST_F(GraphicsState, ThreeComponentColourIsOpaque) {
    // Leaves alpha at 0, so the three-component call below has to set it to 255 itself.
    ofSetColor(10, 20, 30, 0);
    ofSetColor(300, -20, 128);
    expectColour(ofGetStyle().color, 255, 0, 128, 255);
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_NEAR(c[2], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
}

// Fractions are dropped, not rounded: 127.9 gives 127 and -0.9 gives 0. Values far out of range
// end at 0 or 255, and a NaN component becomes 0.
TEST_F(GraphicsState, ColourRecordIsTruncatedTowardZero) {
    struct {
        ofColor colour;
        int r, g, b, a;
    } cases[] = {
        {ofColor(127.9f, 0.5f, 255, 64.5f), 127, 0, 255, 64},
        {ofColor(-0.9f, 255.9f, 1e30f, -1e30f), 0, 255, 255, 0},
        {ofColor(std::numeric_limits<float>::quiet_NaN(), 3.99f, 200.2f, 255), 0, 3, 200, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.r << ", " << c.colour.g << ", " << c.colour.b << ", " << c.colour.a);
        ofSetColor(c.colour);
        expectColour(ofGetStyle().color, c.r, c.g, c.b, c.a);
        EXPECT_EQ(glColour(), (hp::Pixel{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)}));
    }
}

TEST_F(GraphicsState, BackgroundWithAutomaticClearingTouchesNoGlState) {
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofBackground(0, 0, 0, 255);

    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[1], 0.5f);
    // The window still shows the earlier clear: 0.25, 0.5 and 0.75 of 255 round to 64, 128 and
    // 191. The new background is only recorded.
    EXPECT_EQ(pixel(500, 400), (hp::Pixel{64, 128, 191, 255}));
    EXPECT_FLOAT_EQ(ofBgColorPtr()[0], 0.0f);
    EXPECT_FLOAT_EQ(ofBgColorPtr()[3], 1.0f);
}

TEST_F(GraphicsState, BackgroundWithoutAutomaticClearingClearsAtOnce) {
    ofSetColor(255, 0, 0);
    // Fills the window with red first, so the green read at two opposite corners can only come
    // from the clear.
    ofRect(0, 0, width, height);
    bBakgroundAuto = false;
    ofBackground(0, 255, 0, 255);
    EXPECT_EQ(pixel(0, 0), (hp::Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(width - 1, height - 1), (hp::Pixel{0, 255, 0, 255}));
    EXPECT_FALSE(ofbClearBg());
}

// Components are divided by 255 and stored as they come: 510 gives 2 and -255 gives -1.
TEST_F(GraphicsState, BackgroundComponentsAreNotClamped) {
    ofBackground(510, -255, 51, 255);
    EXPECT_FLOAT_EQ(ofBgColorPtr()[0], 2.0f);
    EXPECT_FLOAT_EQ(ofBgColorPtr()[1], -1.0f);
    EXPECT_FLOAT_EQ(ofBgColorPtr()[2], 0.2f);
}

TEST_F(GraphicsState, AlphaBlendingMixesBySourceAlpha) {
    ofSetColor(0, 0, 255);
    ofRect(0, 0, 100, 100);
    ofEnableAlphaBlending();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(ofGetStyle().bBlending);
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

    ofSetColor(255, 0, 0, 128);
    ofRect(0, 0, 50, 100);
    const hp::Pixel mixed = pixel(25, 50);
    // Alpha is 128 / 255, about 0.502, so red contributes 128 and the blue underneath keeps the
    // remaining 127.
    EXPECT_NEAR(mixed.r, 128, 1);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_NEAR(mixed.b, 127, 1);

    ofDisableAlphaBlending();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(ofGetStyle().bBlending);
    // Same half-transparent red on the untouched right half: with blending off it replaces the
    // blue completely.
    ofRect(50, 0, 50, 100);
    EXPECT_EQ(pixel(75, 50).r, 255);
    EXPECT_EQ(pixel(75, 50).b, 0);
}

TEST_F(GraphicsState, GettersReportTheUnitsFlags) {
    EXPECT_TRUE(ofGetUsingArbTex());
    EXPECT_FALSE(ofGetUsingNormalizedTexCoords());
    cornerMode = OF_RECTMODE_CENTER;
    EXPECT_EQ(ofGetRectMode(), 1);
    cornerMode = OF_RECTMODE_CORNER;
    EXPECT_EQ(ofGetRectMode(), 0);
}

TEST_F(GraphicsState, StyleIsReturnedAsACopy) {
    ofSetColor(1, 2, 3, 4);
    ofStyle copy = ofGetStyle();
    // Changes the returned style only; the global record checked next must keep its red of 1.
    copy.color.r = 99;
    expectColour(currentStyle.color, 1, 2, 3, 4);
    expectColour(copy.color, 99, 2, 3, 4);
}

} // namespace
