/*
 * Turns the newest depth map into a coloured RGBA picture and draws it. Set-up obtains the node,
 * insists on the fixed stream size, and prepares the buffer, texture and colour table. Each draw
 * then calls generateTexture, which fetches the map, skips work already in the texture, rebuilds
 * the table if the colouring has changed, and uploads the result. A null depthPixels marks an
 * object that was never set up, and drawing and pixel reads test for it. coloringMode and maxDepth
 * are public and may change between draws.
 */
#include "ofxDepthGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ofUtils.h"
#include "ofxStreamMode.h"

ofxDepthGenerator::ofxDepthGenerator()
    : depthPixels(nullptr), coloringMode(2), maxDepth(0), reportedUnfitFrame(false) {
    // The palette arrays are global and the colour table copies from them, so they must be filled
    // before set-up builds the table.
    CreateRainbowPallet();
}

ofxDepthGenerator::~ofxDepthGenerator() {
    delete[] depthPixels;
}

bool ofxDepthGenerator::setup(DelvoContext* context) {
    if (!context->isInitialized()) return false;

    // A node may already exist because the configuration or a recording supplied it; a new one is
    // created only when the search fails.
    XnStatus status = context->getXnContext().FindExistingNode(XN_NODE_TYPE_DEPTH, xnDepthGenerator);
    printf("%s status: %s\n", "Find depth generator", xnGetStatusString(status));
    if (status != XN_STATUS_OK) {
        status = xnDepthGenerator.Create(context->getXnContext());
        printf("%s status: %s\n", "Create depth generator", xnGetStatusString(status));
        if (status != XN_STATUS_OK) return false;
    }
    ofLog(OF_VERBOSE, "Depth camera inited");

    XnMapOutputMode mode = ofxStreamMode();
    // The result is not tested here, since the mode read back below decides whether the stream is
    // usable.
    xnDepthGenerator.SetMapOutputMode(mode);
    // The view, the skeletons, the swatches and the pointer mapping all work in
    // 640x480 pixels: another mode (a recording made at 320x240, say) is refused.
    xnDepthGenerator.GetMapOutputMode(mode);
    if (mode.nXRes != kStreamWidth || mode.nYRes != kStreamHeight) {
        printf("Depth generator: the depth stream is %u by %u; the program needs %d by %d (record or configure "
               "the sensor at 640x480)\n",
               mode.nXRes, mode.nYRes, kStreamWidth, kStreamHeight);
        refusedStreamMode = true;
        return false;
    }
    maxDepth = static_cast<float>(xnDepthGenerator.GetDeviceMaxDepth());
    depthTexture.allocate(kStreamWidth, kStreamHeight, GL_RGBA);
    // A repeated set-up keeps the buffer it already has and only clears it.
    if (depthPixels == nullptr) depthPixels = new unsigned char[kStreamWidth * kStreamHeight * 4];
    std::fill(depthPixels, depthPixels + kStreamWidth * kStreamHeight * 4, 0);
    colorTable.build(coloringMode, maxDepth);
    // Frame 0 is never uploaded, so this value makes the next real frame count as new.
    uploadedFrameId = 0;
    nearestSampling = false;
    xnDepthGenerator.StartGenerating();
    return true;
}

bool ofxDepthGenerator::fitsBuffer(const xn::DepthMetaData& frame) const {
    const unsigned long long xRes = frame.XRes();
    const unsigned long long yRes = frame.YRes();
    // One past the last pixel written, counted in rows of the map's own width and in 64 bits so
    // that large offsets cannot wrap. A 640 by 480 map at offset 0 ends at 480 * 640 = 307200,
    // exactly the limit; one row lower it would end at 307840 and be refused.
    const unsigned long long end = frame.XOffset() + (frame.YOffset() + yRes) * xRes;
    return frame.Data() != nullptr && xRes <= kStreamWidth && yRes <= kStreamHeight &&
           end <= static_cast<unsigned long long>(kStreamWidth) * kStreamHeight &&
           frame.DataSize() >= xRes * yRes * sizeof(XnDepthPixel);
}

void ofxDepthGenerator::generateTexture() {
    if (depthPixels == nullptr) return;
    xn::DepthMetaData frame;
    xnDepthGenerator.GetMetaData(frame);
    const XnDepthPixel* depth = frame.Data();
    // Returning here before the size check and the colouring makes repeated draws of one frame
    // cheap.
    if (frame.FrameID() == 0 || isUploaded(frame.FrameID())) return;
    if (frame.PixelFormat() == XN_PIXEL_FORMAT_YUV422) puts("its in yuv");
    if (!fitsBuffer(frame)) {
        if (!reportedUnfitFrame) {
            ofLog(OF_WARNING, "depth map of %u by %u does not fit the %d by %d view; not drawn",
                  frame.XRes(), frame.YRes(), kStreamWidth, kStreamHeight);
            reportedUnfitFrame = true;
        }
        return;
    }

    // The table covers all 65536 depth values, so it is rebuilt only when the mode or the largest
    // depth differs, not per frame.
    if (!colorTable.isBuiltFor(coloringMode, maxDepth)) colorTable.build(coloringMode, maxDepth);
    const int xRes = static_cast<int>(frame.XRes());
    const unsigned yEnd = frame.YOffset() + frame.YRes();
    for (unsigned y = frame.YOffset(); y < yEnd; ++y) {
        // The source advances row by row without gaps, while the target row is placed by the map's
        // offsets.
        colorTable.colorize(depth, xRes, depthPixels + (frame.XOffset() + y * frame.XRes()) * 4);
        depth += xRes;
    }
    depthTexture.loadData(depthPixels, xRes, static_cast<int>(frame.YRes()), GL_RGBA);
    // Mode 0 spreads alpha by the ones digit and needs blending: depth 1234 gets 255 * (0.5 + 4 /
    // 20) = 178.5, cut to 178. The other modes give only 0 or 255.
    depthTexture.setAlpha(colorTable.hasOnOffAlpha() ? OF_TEXTURE_ALPHA_ON_OFF : OF_TEXTURE_ALPHA_BLENDED);
    // Recorded only after an upload, so a refused map is never taken for the one shown.
    uploadedFrameId = frame.FrameID();
    uploadedMode = coloringMode;
    uploadedMaxDepth = maxDepth;
}

bool ofxDepthGenerator::isUploaded(XnUInt32 frameId) const {
    // The exact float comparison is sound because uploadedMaxDepth is a plain copy of maxDepth.
    return frameId == uploadedFrameId && coloringMode == uploadedMode && maxDepth == uploadedMaxDepth;
}

// Drawn texel for pixel, at a whole-pixel position, nearest sampling gives the
// same pixels as linear filtering for less work.
void ofxDepthGenerator::useSamplingFor(float x, float y, float w, float h) {
    // With a 640 by 480 texture, drawing at (0, 0) in that size qualifies; at (0.5, 0) texels
    // straddle pixels and linear filtering stays.
    const bool oneToOne =
        w == depthTexture.getWidth() && h == depthTexture.getHeight() && x == std::floor(x) && y == std::floor(y);
    if (oneToOne == nearestSampling) return;
    nearestSampling = oneToOne;
    const GLint filter = oneToOne ? GL_NEAREST : GL_LINEAR;
    depthTexture.setTextureMinMagFilter(filter, filter);
}

void ofxDepthGenerator::draw(float x, float y, float w, float h) {
    generateTexture();
    glColor3f(1, 1, 1);
    if (depthPixels == nullptr) return;
    useSamplingFor(x, y, w, h);
    depthTexture.draw(x, y, w, h);
}

bool ofxDepthGenerator::hasPixel(int x, int y) const {
    return depthPixels != nullptr && x >= 0 && x < kStreamWidth && y >= 0 && y < kStreamHeight;
}

ofColor ofxDepthGenerator::getPixel(int x, int y) {
    if (!hasPixel(x, y)) return ofColor(0, 0, 0, 0);
    // Four bytes per pixel in rows of 640: column 10, row 2 starts at (2 * 640 + 10) * 4 = 5160.
    const unsigned char* pixel = depthPixels + (y * kStreamWidth + x) * 4;
    // The stored alpha is left out, so a pixel without a reading, stored with alpha 0, still comes
    // back opaque.
    return ofColor(pixel[0], pixel[1], pixel[2], 255);
}

xn::DepthGenerator& ofxDepthGenerator::getXnDepthGenerator() {
    return xnDepthGenerator;
}
