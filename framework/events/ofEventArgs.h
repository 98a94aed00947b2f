#pragma once

#include <cstdint>

// Argument records of the core events; listeners receive them by reference and may change them.

struct ofEventArgs {};

struct ofResizeEventArgs {
  int width = 0;
  int height = 0;
};

struct ofKeyEventArgs {
  int key = 0;
};

struct ofMouseEventArgs {
  int x = 0;
  int y = 0;
  int button = 0;
};

struct ofAudioEventArgs {
  float* buffer = nullptr;
  int bufferSize = 0;
  int nChannels = 0;
};

// Touch input; nothing in this program fires or reads it.
struct ofTouchEventArgs {
  int32_t type = 0;
  int32_t id = 0;
  int32_t numTouches = 0;
  float x = 0, y = 0;
  float width = 0, height = 0;
  float angle = 0;
  float minorAxis = 0, majorAxis = 0;
  float pressure = 0;
  float xSpeed = 0, ySpeed = 0;
  float xAccel = 0, yAccel = 0;
};
static_assert(sizeof(ofTouchEventArgs) == 15 * 4, "fifteen 32-bit values");
