#pragma once

#include <XnCppWrapper.h>

// The output mode the depth and image generators ask their nodes for; their
// buffers and textures are allocated once at this size.
constexpr int kStreamWidth = 640;
constexpr int kStreamHeight = 480;
constexpr int kStreamFps = 30;

inline XnMapOutputMode ofxStreamMode() {
    return {kStreamWidth, kStreamHeight, kStreamFps};
}
