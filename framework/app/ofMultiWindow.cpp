/*
 * Connects GLUT, whose callbacks are plain functions without a user pointer, to window objects by
 * fixing one array index in each forwarder. ofSetupOpenGL fills the entries from 0 upwards, and
 * the get_ functions choose the forwarder that belongs to an index. Idle and display run for all
 * windows from entry 0's callback, resize and mouse input go to the window concerned, and keys
 * have forwarders for entry 0 only.
 */
#include "ofMultiWindow.h"

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"

ofAppGlutWindow* windows[OF_MAX_WINDOWS] = {nullptr, nullptr, nullptr};
int windowCount = 0;

// With nothing set up, window and windows[0] are both null and would compare equal; the null test
// makes the answer false.
bool ofIsMainWindow() {
    return window != nullptr && window == windows[0];
}

void ofUnbindWindow() {
    windows[0]->bind();
}

void setup_cb_all() {
    for (int i = 0; i < windowCount; i++) {
        windows[i]->setup_cb();
    }
}

void idle_cb_all() {
    for (int i = 0; i < windowCount; i++) {
        windows[i]->idle_cb();
    }
}

void display_cb_all() {
    for (int i = 0; i < windowCount; i++) {
        windows[i]->display();
    }
}

// GLUT demands a display callback for every window, so entries 1 and 2 get this empty function
// while display_cb_all draws them.
void null_cb_void() {}
void null_cb_int2(int, int) {}
void null_cb_int4(int, int, int, int) {}

void resize_cb_0(int w, int h) { windows[0]->resize_cb(w, h); }
void resize_cb_1(int w, int h) { windows[1]->resize_cb(w, h); }
void resize_cb_2(int w, int h) { windows[2]->resize_cb(w, h); }

void mouse_cb_0(int button, int state, int x, int y) { windows[0]->mouse_cb(button, state, x, y); }
void mouse_cb_1(int button, int state, int x, int y) { windows[1]->mouse_cb(button, state, x, y); }
void mouse_cb_2(int button, int state, int x, int y) { windows[2]->mouse_cb(button, state, x, y); }

void motion_cb_0(int x, int y) { windows[0]->motion_cb(x, y); }
void motion_cb_1(int x, int y) { windows[1]->motion_cb(x, y); }
void motion_cb_2(int x, int y) { windows[2]->motion_cb(x, y); }

void passive_motion_cb_0(int x, int y) { windows[0]->passive_motion_cb(x, y); }
void passive_motion_cb_1(int x, int y) { windows[1]->passive_motion_cb(x, y); }
void passive_motion_cb_2(int x, int y) { windows[2]->passive_motion_cb(x, y); }

void keyboard_cb_main(unsigned char key, int x, int y) { windows[0]->keyboard_cb(key, x, y); }
void keyboard_up_cb_main(unsigned char key, int x, int y) { windows[0]->keyboard_up_cb(key, x, y); }
void special_key_cb_main(int key, int x, int y) { windows[0]->special_key_cb(key, x, y); }
void special_key_up_cb_main(int key, int x, int y) { windows[0]->special_key_up_cb(key, x, y); }

// GLUT keeps one idle callback for the whole program, not one per window. ofRunApp initializes
// from the highest index down, 2, 1, 0, so idle_cb_all is installed last; in rising order
// null_cb_void would replace it.
ofVoidCallback get_idle_cb(int index) {
    return index == 0 ? idle_cb_all : null_cb_void;
}

ofVoidCallback get_display_cb(int index) {
    return index == 0 ? display_cb_all : null_cb_void;
}

ofInt2Callback get_resize_cb(int index) {
    switch (index) {
    case 0: return resize_cb_0;
    case 1: return resize_cb_1;
    case 2: return resize_cb_2;
    // Raising OF_MAX_WINDOWS alone is not enough: index 3 would land here and its resizes would be
    // ignored.
    default: return null_cb_int2;
    }
}

ofInt4Callback get_mouse_cb(int index) {
    switch (index) {
    case 0: return mouse_cb_0;
    case 1: return mouse_cb_1;
    case 2: return mouse_cb_2;
    default: return null_cb_int4;
    }
}

ofInt2Callback get_motion_cb(int index) {
    switch (index) {
    case 0: return motion_cb_0;
    case 1: return motion_cb_1;
    case 2: return motion_cb_2;
    default: return null_cb_int2;
    }
}

ofInt2Callback get_passive_motion_cb(int index) {
    switch (index) {
    case 0: return passive_motion_cb_0;
    case 1: return passive_motion_cb_1;
    case 2: return passive_motion_cb_2;
    default: return null_cb_int2;
    }
}
