#pragma once

// One real GLUT window per test process for the generators' textures: one unit
// per pixel, origin at the top left, cleared to a background colour the views
// never produce.

#include "GlutTestWindow.h"
#include "Pixels.h"

#include <GL/gl.h>

namespace sensortest {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
const hp::Pixel kBackground = {40, 80, 120, 255};

// Makes the window's GL context current (opening it on first use) and clears it.
inline void beginView() {
    static const int window = hp::openGlutTestWindow(kWindowWidth, kWindowHeight);
    (void)window;
    hp::usePixelProjection(kWindowWidth, kWindowHeight);
    glDisable(GL_BLEND);
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

inline hp::PixelImage readView() {
    return hp::readBackBuffer(0, 0, kWindowWidth, kWindowHeight, kWindowHeight);
}

struct CurrentColor {
    float r, g, b, a;
};

inline CurrentColor currentColor() {
    glFinish();
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace sensortest
