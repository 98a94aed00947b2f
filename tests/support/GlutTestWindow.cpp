#include "GlutTestWindow.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <unistd.h>

namespace hp {

namespace {

bool glutStarted = false;

void startGlut() {
    if (glutStarted) {
        return;
    }
    // GLUT may keep pointers into its arguments.
    static char programName[] = "hp_test";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutStarted = true;
}

} // namespace

bool displayAvailable() {
    // Kept open: an X server resets when its last client leaves and refuses
    // connections meanwhile, which would fail the window opened next.
    static Display* display = XOpenDisplay(nullptr);
    return display != nullptr;
}

int openGlutTestWindow(int width, int height, int x, int y) {
    startGlut();
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(x, y);
    const int id = glutCreateWindow("");
    glutDisplayFunc([] {});
    return id;
}

void usePixelProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void pumpGlutEvents(int rounds) {
    for (int i = 0; i < rounds; i++) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

} // namespace hp
