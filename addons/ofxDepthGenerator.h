#pragma once

#include "ofTexture.h"
#include "ofTypes.h"

#include <XnCppWrapper.h>

#include "DelvoContext.h"
#include "ofxDepthColorTable.h"
#include "ofxRainbowPallet.h"

// The depth stream and its colour-coded view: a draw recolours the newest
// 640x480 depth map into an RGBA buffer and uploads it, once per depth frame
// (and colouring), and draws it.
class ofxDepthGenerator {
public:
    ofxDepthGenerator();
    ~ofxDepthGenerator();
    ofxDepthGenerator(const ofxDepthGenerator&) = delete;
    ofxDepthGenerator& operator=(const ofxDepthGenerator&) = delete;

    // Takes the context's depth node (or creates one), asks for 640x480 at 30 fps
    // and allocates the buffer and the texture. False when the context is not
    // ready or no depth node can be had.
    bool setup(DelvoContext* context);
    // The depth node's mode is not 640x480: set-up refused it, and the user
    // generator refuses to track on it.
    bool refusedStreamMode = false;
    // Recolours the buffer from the newest depth map and uploads it, unless that
    // frame is already in the texture in the current colouring. Does nothing
    // before the first frame, after a failed set-up, or for a map that does not
    // fit the 640x480 buffer (reported once).
    void generateTexture();
    // Draws the view untinted and leaves the current colour white. After a failed
    // set-up only the colour is set.
    void draw(float x, float y, float w, float h);
    // The colour last written at column x, row y, with alpha 255. Outside
    // 0..639 by 0..479, or before a successful set-up, it is (0, 0, 0, 0):
    // check hasPixel first to tell the two apart.
    ofColor getPixel(int x, int y);
    bool hasPixel(int x, int y) const;
    xn::DepthGenerator& getXnDepthGenerator();

    xn::DepthGenerator xnDepthGenerator;
    ofTexture depthTexture;
    unsigned char* depthPixels;
    int coloringMode;
    float maxDepth;

private:
    bool fitsBuffer(const xn::DepthMetaData& frame) const;
    bool isUploaded(XnUInt32 frameId) const;
    void useSamplingFor(float x, float y, float w, float h);

    ofxDepthColorTable colorTable;
    bool reportedUnfitFrame;
    // The frame and colouring the texture holds; frame 0 is none.
    XnUInt32 uploadedFrameId = 0;
    int uploadedMode = 0;
    float uploadedMaxDepth = 0;
    bool nearestSampling = false;
};
