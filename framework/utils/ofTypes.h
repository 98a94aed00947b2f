#pragma once

#include "ofConstants.h"

// A point in space; all coordinates 0 by default.
class ofPoint {
 public:
  ofPoint() = default;
  ofPoint(float x, float y, float z = 0) : x(x), y(y), z(z) {}
  ofPoint(const ofPoint&) = default;
  ofPoint& operator=(const ofPoint&) = default;
  virtual ~ofPoint() = default;

  void set(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
  }

  float x = 0, y = 0, z = 0;
};

// A colour on a 0..255 scale per component; opaque white by default.
class ofColor {
 public:
  ofColor() = default;
  ofColor(float r, float g, float b, float a = 255) : r(r), g(g), b(b), a(a) {}
  ofColor(const ofColor&) = default;
  ofColor& operator=(const ofColor&) = default;
  virtual ~ofColor() = default;

  float r = 255, g = 255, b = 255, a = 255;
};
