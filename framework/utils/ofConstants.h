#pragma once

// Screen modes of a window.
enum {
  OF_WINDOW = 0,
  OF_FULLSCREEN = 1,
  OF_GAME_MODE = 2
};

// Log levels of ofLog; messages below currentLogLevel are dropped.
enum {
  OF_VERBOSE = 0,
  OF_NOTICE = 1,
  OF_WARNING = 2,
  OF_ERROR = 3,
  OF_FATAL_ERROR = 4
};

// Key codes passed to keyPressed/keyReleased: ordinary keys are GLUT's character
// code (0..255); special keys are GLUT's special-key code with OF_KEY_MODIFIER set.
enum {
  OF_KEY_MODIFIER = 0x0100,

  OF_KEY_BACKSPACE = 8,
  OF_KEY_RETURN = 13,
  OF_KEY_ESC = 27,
  OF_KEY_DEL = 127,

  OF_KEY_F1 = 1 | OF_KEY_MODIFIER,
  OF_KEY_F2 = 2 | OF_KEY_MODIFIER,
  OF_KEY_F3 = 3 | OF_KEY_MODIFIER,
  OF_KEY_F4 = 4 | OF_KEY_MODIFIER,
  OF_KEY_F5 = 5 | OF_KEY_MODIFIER,
  OF_KEY_F6 = 6 | OF_KEY_MODIFIER,
  OF_KEY_F7 = 7 | OF_KEY_MODIFIER,
  OF_KEY_F8 = 8 | OF_KEY_MODIFIER,
  OF_KEY_F9 = 9 | OF_KEY_MODIFIER,
  OF_KEY_F10 = 10 | OF_KEY_MODIFIER,
  OF_KEY_F11 = 11 | OF_KEY_MODIFIER,
  OF_KEY_F12 = 12 | OF_KEY_MODIFIER,

  OF_KEY_LEFT = 100 | OF_KEY_MODIFIER,
  OF_KEY_UP = 101 | OF_KEY_MODIFIER,
  OF_KEY_RIGHT = 102 | OF_KEY_MODIFIER,
  OF_KEY_DOWN = 103 | OF_KEY_MODIFIER,
  OF_KEY_PAGE_UP = 104 | OF_KEY_MODIFIER,
  OF_KEY_PAGE_DOWN = 105 | OF_KEY_MODIFIER,
  OF_KEY_HOME = 106 | OF_KEY_MODIFIER,
  OF_KEY_END = 107 | OF_KEY_MODIFIER,
  OF_KEY_INSERT = 108 | OF_KEY_MODIFIER
};
