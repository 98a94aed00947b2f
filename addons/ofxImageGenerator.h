#pragma once

#include "ofTexture.h"

#include <XnCppWrapper.h>

#include "DelvoContext.h"

// Bytes per pixel of the camera view's buffer: RGBA, the layout the GL driver
// takes fastest.
constexpr int kImageBytesPerPixel = 4;

// Writes count opaque RGBA pixels for count RGB pixels.
void ofxRgbToRgba(const unsigned char* rgb, int count, unsigned char* rgba);

// The colour camera: a draw converts the newest 640x480 RGB image into an RGBA
// buffer and uploads it, once per camera frame, and draws it.
class ofxImageGenerator {
public:
    ofxImageGenerator();
    ~ofxImageGenerator();
    ofxImageGenerator(const ofxImageGenerator&) = delete;
    ofxImageGenerator& operator=(const ofxImageGenerator&) = delete;

    // Creates an image node in the context, asks for 640x480 at 30 fps and
    // allocates the buffer and the texture. False when the context is not ready
    // or no image node can be created.
    bool setup(DelvoContext* context);
    // Converts the newest image into the buffer and uploads it, unless that
    // frame is already in the texture. Before the node's first image it uploads
    // the buffer as set-up cleared it, so the view is black. Does nothing after
    // a failed set-up, or for an image that is not 3 bytes per pixel or does
    // not fit the 640x480 buffer (reported once).
    void generateTexture();
    // Draws the view untinted and leaves the current colour white. After a failed
    // set-up only the colour is set.
    void draw(float x, float y, float w, float h);

    xn::ImageGenerator xnImageGenerator;
    ofTexture imageTexture;
    unsigned char* imagePixels;

private:
    bool fitsBuffer(const xn::ImageMetaData& image) const;

    bool reportedUnfitImage;
    bool uploaded = false;            // the texture holds the buffer
    XnUInt32 uploadedFrameId = 0;     // the camera frame it holds
};
