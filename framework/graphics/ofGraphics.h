#pragma once

// Bitmap text (ofDrawBitmapString) is part of the drawing API; it lives beside
// its glyph table.
#include "ofBitmapFont.h"
#include "ofTypes.h"

// Immediate-mode drawing state and the simplest primitives. Every function
// works on the current OpenGL context and runs on the main thread.

// GLU's GLU_TESS_WINDING_ODD, kept here so this header needs no GL header.
constexpr int OF_POLY_WINDING_ODD = 100130;

// Values of cornerMode.
constexpr int OF_RECTMODE_CORNER = 0;
constexpr int OF_RECTMODE_CENTER = 1;

// Largest number of points of the cached circle.
constexpr int OF_MAX_CIRCLE_PTS = 1024;

struct ofStyle {
    virtual ~ofStyle() = default;

    ofColor color;
    int polyWindingMode = OF_POLY_WINDING_ODD;
    int rectMode = OF_RECTMODE_CORNER;
    bool bFilled = true;
    bool bBlending = false;
    bool bSmoothing = false;
    int circleResolution = 20;
    float lineWidth = 1.0f;
};

extern ofStyle currentStyle;
extern float bgColor[4];              // red, green, blue, alpha on 0 to 1
extern bool bBakgroundAuto;           // the window clears with bgColor before every frame
extern int cornerMode;                // rectangle mode of ofRect and texture drawing
extern bool bSmoothHinted;
extern bool bUsingArbTex;             // textures prefer the rectangle-texture extension
extern bool bUsingNormalizedTexCoords;

// Client arrays, smoothing and blending off, grey background, white colour.
void ofSetupGraphicDefaults();

// One unit per pixel at z = 0, origin at the top left, y growing downward,
// for the current window size. The caller sets the viewport.
void ofSetupScreen();

// Components 0 to 255. With automatic clearing off the frame is cleared at once.
void ofBackground(int r, int g, int b, int a);
bool ofbClearBg();
float* ofBgColorPtr();

// Components 0 to 255, clamped; sets the style's colour and the GL colour.
void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(const ofColor& color);

void ofEnableAlphaBlending();
void ofDisableAlphaBlending();

// Points of the cached circle: clamped to OF_MAX_CIRCLE_PTS, below 2 ignored.
void ofSetCircleResolution(int res);

void ofRect(float x, float y, float w, float h);
void ofRect(float x, float y, float z, float w, float h);
void ofCircle(float x, float y, float radius);
void ofCircle(float x, float y, float z, float radius);

ofStyle ofGetStyle();
int ofGetRectMode();
bool ofGetUsingArbTex();
bool ofGetUsingNormalizedTexCoords();
