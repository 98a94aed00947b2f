#pragma once

#include "ofTexture.h"

#include <XnCppWrapper.h>

#include "DelvoContext.h"

// The colour camera: every draw copies the newest 640x480 RGB image into a
// buffer, uploads it and draws it.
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
    // Copies the newest image into the buffer and uploads it. Before the node's
    // first image it uploads the buffer as set-up cleared it, so the view is
    // black. Does nothing after a failed set-up, or for an image that is not
    // 3 bytes per pixel or does not fit the 640x480 buffer (reported once).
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
};
