#pragma once

// A real GLUT window on the test's X display for drawing tests: one per test
// process, one unit per pixel with the origin at the top left, and read-back
// of the back buffer before any swap.

#include <GL/glut.h>

#include <cstdint>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class GlCanvas {
public:
    static constexpr int width = 800;
    static constexpr int height = 600;

    // Opens the window on first use, then clears it to black and sets the
    // pixel projection (depth range -1000 to 1000), white colour, no blending.
    static void begin() {
        static const bool opened = open();
        (void)opened;
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
    }

    // The whole back buffer, rows from the top.
    static std::vector<Rgba> read() {
        std::vector<Rgba> bottomUp(width * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<Rgba> topDown(width * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                topDown[y * width + x] = bottomUp[(height - 1 - y) * width + x];
            }
        }
        return topDown;
    }

    static Rgba at(const std::vector<Rgba>& frame, int x, int y) { return frame[y * width + x]; }

private:
    static bool open() {
        int argc = 1;
        char name[] = "graphics_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
        glutInitWindowSize(width, height);
        glutCreateWindow("");
        return true;
    }
};
