/*
 * Holds the drawing state that the framework shares through globals, and draws filled rectangles
 * and circles from client-side vertex arrays. The colour and blending setters change currentStyle
 * together with OpenGL, so other code such as ofTexture::draw can consult the style instead of
 * asking GL. Circles are scaled copies of a unit circle cached by ofSetCircleResolution, which
 * ofCircle calls itself on first use. The point buffers are reused by each draw, which works
 * because glDrawArrays has read them by the time it returns.
 */
#include "ofGraphics.h"

#include "ofAppRunner.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Both headers are visible here, so a mismatch stops the build.
static_assert(OF_POLY_WINDING_ODD == GLU_TESS_WINDING_ODD, "winding constant out of step with GLU");

ofStyle currentStyle;
float bgColor[4] = {0, 0, 0, 0};
bool bBakgroundAuto = true;
int cornerMode = OF_RECTMODE_CORNER;
bool bSmoothHinted = false;
bool bUsingArbTex = true;
bool bUsingNormalizedTexCoords = false;

namespace {

// Points of the resolution the first circle gets when none was chosen.
constexpr int firstCircleResolution = 22;

int numCirclePts = 0;
// Unit circle around the origin as x, y, z triples; only the first numCirclePts points are valid.
float circlePts[OF_MAX_CIRCLE_PTS * 3];
float circlePtsScaled[OF_MAX_CIRCLE_PTS * 3];
bool bSetupCircle = false;
float rectPoints[4 * 3];

// Points are packed x, y, z triples in order around a convex outline; the fan needs no centre
// point and no repeat of the first.
void drawFilledFan(const float* points, int count) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points);
    glDrawArrays(GL_TRIANGLE_FAN, 0, count);
}

// Truncates toward zero like a cast, but safe for any float: the result is
// clamped to 0..255 later, so values beyond -1..256 change nothing, and NaN is 0.
int truncateComponent(float c) {
    // std::clamp would pass NaN through, and converting NaN to int is undefined.
    if (std::isnan(c)) {
        return 0;
    }
    return static_cast<int>(std::clamp(c, -1.0f, 256.0f));
}

void setPoint(float* points, int index, float x, float y, float z) {
    points[index * 3 + 0] = x;
    points[index * 3 + 1] = y;
    points[index * 3 + 2] = z;
}

} // namespace

void ofSetupGraphicDefaults() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    bSmoothHinted = false;
    currentStyle.bSmoothing = false;

    glDisable(GL_BLEND);
    currentStyle.bBlending = false;

    // With automatic clearing on, this only stores the colour; otherwise it also clears the frame.
    ofBackground(200, 200, 200, 255);
    ofSetColor(255, 255, 255, 255);
}

void ofSetupScreen() {
    const int w = ofGetWidth();
    const int h = ofGetHeight();

    // Half of the 60 degree field of view passed to gluPerspective. The eye distance makes the
    // view exactly h units tall at z = 0: for h = 600, 300 / 0.577 gives about 520.
    const float halfFov = static_cast<float>(M_PI / 6);
    const float theTan = std::tan(halfFov);
    const float halfY = h * 0.5f;
    const float dist = halfY / theTan;
    const float halfX = w * 0.5f;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<float>(w) / static_cast<float>(h), dist / 10.0f, dist * 10.0f);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(halfX, halfY, dist, halfX, halfY, 0.0, 0.0, 1.0, 0.0);
    // The translation applies to vertices first, then the flip, so y becomes h - y: 0 lands at the
    // top edge and h at the bottom.
    glScalef(1, -1, 1);
    glTranslatef(0, -h, 0);
}

void ofBackground(int r, int g, int b, int a) {
    bgColor[0] = r / 255.0f;
    bgColor[1] = g / 255.0f;
    bgColor[2] = b / 255.0f;
    bgColor[3] = a / 255.0f;
    if (!bBakgroundAuto) {
        glClearColor(bgColor[0], bgColor[1], bgColor[2], bgColor[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

bool ofbClearBg() {
    return bBakgroundAuto;
}

// Returns the live array, so writes through the pointer change the stored colour without clearing
// anything.
float* ofBgColorPtr() {
    return bgColor;
}

void ofSetColor(int r, int g, int b) {
    ofSetColor(r, g, b, 255);
}

void ofSetColor(int r, int g, int b, int a) {
    // Clamping precedes storing, so the style and GL agree: 300 becomes 1.0 and is stored as 255.
    const float red = std::clamp(r / 255.0f, 0.0f, 1.0f);
    const float green = std::clamp(g / 255.0f, 0.0f, 1.0f);
    const float blue = std::clamp(b / 255.0f, 0.0f, 1.0f);
    const float alpha = std::clamp(a / 255.0f, 0.0f, 1.0f);
    currentStyle.color.r = red * 255.0f;
    currentStyle.color.g = green * 255.0f;
    currentStyle.color.b = blue * 255.0f;
    currentStyle.color.a = alpha * 255.0f;
    glColor4f(red, green, blue, alpha);
}

void ofSetColor(const ofColor& color) {
    ofSetColor(truncateComponent(color.r), truncateComponent(color.g), truncateComponent(color.b),
               truncateComponent(color.a));
}

void ofEnableAlphaBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    currentStyle.bBlending = true;
}

void ofDisableAlphaBlending() {
    glDisable(GL_BLEND);
    currentStyle.bBlending = false;
}

void ofSetCircleResolution(int res) {
    res = std::min(res, OF_MAX_CIRCLE_PTS);
    // An unchanged resolution keeps the cached points.
    if (res < 2 || res == numCirclePts) {
        return;
    }
    numCirclePts = res;
    currentStyle.circleResolution = res;

    const float step = static_cast<float>(2 * M_PI / res);
    float angle = 0.0f;
    for (int i = 0; i < res; i++) {
        setPoint(circlePts, i, std::cos(angle), std::sin(angle), 0.0f);
        angle += step;
    }
    bSetupCircle = true;
}

void ofRect(float x, float y, float w, float h) {
    ofRect(x, y, 0.0f, w, h);
}

void ofRect(float x, float y, float z, float w, float h) {
    if (cornerMode == OF_RECTMODE_CORNER) {
        setPoint(rectPoints, 0, x, y, z);
        setPoint(rectPoints, 1, x + w, y, z);
        setPoint(rectPoints, 2, x + w, y + h, z);
        setPoint(rectPoints, 3, x, y + h, z);
    } else {
        // Here (x, y) is the middle: x = 100 with w = 40 spans 80 to 120, where corner mode spans
        // 100 to 140.
        setPoint(rectPoints, 0, x - w * 0.5f, y - h * 0.5f, z);
        setPoint(rectPoints, 1, x + w * 0.5f, y - h * 0.5f, z);
        setPoint(rectPoints, 2, x + w * 0.5f, y + h * 0.5f, z);
        setPoint(rectPoints, 3, x - w * 0.5f, y + h * 0.5f, z);
    }
    drawFilledFan(rectPoints, 4);
}

void ofCircle(float x, float y, float radius) {
    ofCircle(x, y, 0.0f, radius);
}

void ofCircle(float x, float y, float z, float radius) {
    if (!bSetupCircle) {
        ofSetCircleResolution(firstCircleResolution);
    }
    for (int i = 0; i < numCirclePts; i++) {
        // The unit point (0, 1) with radius 10 around (50, 50) becomes (50, 60).
        setPoint(circlePtsScaled, i, circlePts[i * 3] * radius + x, circlePts[i * 3 + 1] * radius + y, z);
    }
    drawFilledFan(circlePtsScaled, numCirclePts);
}

ofStyle ofGetStyle() {
    return currentStyle;
}

int ofGetRectMode() {
    return cornerMode;
}

bool ofGetUsingArbTex() {
    return bUsingArbTex;
}

bool ofGetUsingNormalizedTexCoords() {
    return bUsingNormalizedTexCoords;
}
