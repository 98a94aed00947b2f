/*
 * Draws the mark with immediate-mode OpenGL calls, so a GL context must be current. A flash is the
 * white disc alone; otherwise the whole yellow annulus goes down first and the green share is
 * drawn over it, so the order of the two matters.
 */
#include "PressRing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSegments = 48;
constexpr float kTwoPi = 6.28318530718f;

// The annulus from the top clockwise over `share` of the full turn (screen y down).
void annulus(float x, float y, float share) {
    // Rounded up so that the smallest progress shows: 0.01 gives 1 segment, 0.5 gives 24. The
    // angles are spread over the share itself, so the arc still ends exactly there.
    const int segments = static_cast<int>(std::ceil(share * kSegments));
    if (segments <= 0) return;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= segments; ++i) {
        const float angle = kTwoPi * share * static_cast<float>(i) / static_cast<float>(segments);
        const float dx = std::sin(angle), dy = -std::cos(angle);
        glVertex2f(x + dx * kRingOuterRadius, y + dy * kRingOuterRadius);
        glVertex2f(x + dx * kRingInnerRadius, y + dy * kRingInnerRadius);
    }
    glEnd();
}

void disc(float x, float y) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(x, y);
    for (int i = 0; i <= kSegments; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / kSegments;
        glVertex2f(x + std::sin(angle) * kRingOuterRadius, y - std::cos(angle) * kRingOuterRadius);
    }
    glEnd();
}

}  // namespace

void drawPressRing(float x, float y, float progress, bool flash) {
    if (flash) {
        glColor4ub(255, 255, 255, 255);
        disc(x, y);
        return;
    }
    const float share = std::clamp(progress, 0.0f, 1.0f);
    glColor4ub(255, 255, 0, 255);
    annulus(x, y, 1.0f);
    glColor4ub(0, 200, 0, 255);
    annulus(x, y, share);
}
