#pragma once

// Registry of up to three GLUT windows and the plain functions GLUT calls,
// each forwarding to the member callback of one registered window.

class ofAppGlutWindow;

constexpr int OF_MAX_WINDOWS = 3;

// Registered windows, entry 0 is the main window. Not owned.
extern ofAppGlutWindow* windows[OF_MAX_WINDOWS];
extern int windowCount;

// True when the bound window is the main window.
bool ofIsMainWindow();
// Binds the main window again.
void ofUnbindWindow();

// One pass over every registered window, in index order.
void setup_cb_all();
void idle_cb_all();
void display_cb_all();

void null_cb_void();
void null_cb_int2(int, int);
void null_cb_int4(int, int, int, int);

void resize_cb_0(int w, int h);
void resize_cb_1(int w, int h);
void resize_cb_2(int w, int h);
void mouse_cb_0(int button, int state, int x, int y);
void mouse_cb_1(int button, int state, int x, int y);
void mouse_cb_2(int button, int state, int x, int y);
void motion_cb_0(int x, int y);
void motion_cb_1(int x, int y);
void motion_cb_2(int x, int y);
void passive_motion_cb_0(int x, int y);
void passive_motion_cb_1(int x, int y);
void passive_motion_cb_2(int x, int y);
void keyboard_cb_main(unsigned char key, int x, int y);
void keyboard_up_cb_main(unsigned char key, int x, int y);
void special_key_cb_main(int key, int x, int y);
void special_key_up_cb_main(int key, int x, int y);

using ofVoidCallback = void (*)();
using ofInt2Callback = void (*)(int, int);
using ofInt4Callback = void (*)(int, int, int, int);

// The function to hand to GLUT for a registry index; a null callback for any
// index without one (idle and display: every index but 0).
ofVoidCallback get_idle_cb(int index);
ofVoidCallback get_display_cb(int index);
ofInt2Callback get_resize_cb(int index);
ofInt4Callback get_mouse_cb(int index);
ofInt2Callback get_motion_cb(int index);
ofInt2Callback get_passive_motion_cb(int index);
