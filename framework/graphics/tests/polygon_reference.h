#pragma once

// The regular polygon a circle of n points should be, drawn independently of
// the circle cache, for comparing masks read back from the window.

#include "runner_window.h"

#include <cmath>

inline void drawReferencePolygon(float x, float y, float radius, int points) {
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < points; i++) {
        const double angle = 2 * M_PI * i / points;
        glVertex3d(x + std::cos(angle) * radius, y + std::sin(angle) * radius, 0);
    }
    glEnd();
}

// Pixels where the window's circle and the reference polygon differ.
inline int differencesFromPolygon(const hp::PixelImage& circle, float x, float y, float radius, int points) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    drawReferencePolygon(x, y, radius, points);
    return hp::countDifferences(circle, hp::readBackBuffer(0, 0, circle.width, circle.height, 768));
}
